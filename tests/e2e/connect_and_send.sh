#!/usr/bin/env bash
# The real editor with the virtual unit: "Connect", choose "Zantor M+ (virtual)" once the
# chooser is shown at its size with the port in its list, "Send Data" right after it has
# gone, see the result box, and the unit's recording equals the golden bytes of the default
# mackie map.
source "$(dirname "$0")/lib.sh"

export LAYRA_VIRTUAL_UNIT="$WORK/unit"
GOLDEN="$LAYRA_SOURCE_DIR/tests/data/default-mackie-mplus.bin"

start_x
start_app
WIN=$(wait_window "Zantor M" 150 1000x576) || fail "no editor window of 1000x576"
connect_first_port "$WIN"

send_data_to_unit "$WIN" "$LAYRA_VIRTUAL_UNIT" "$GOLDEN"

focus "$BOX"
xdotool key Return
wait_gone "Send Mapping" 30 || fail "the result box stayed open"
focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
