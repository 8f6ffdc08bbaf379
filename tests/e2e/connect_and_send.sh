#!/usr/bin/env bash
# The real editor with the virtual unit: "Connect", choose "Zantor M+ (virtual)",
# "Send Data", see the result box, and the unit's recording equals the golden bytes of
# the default mackie map.
source "$(dirname "$0")/lib.sh"

export LAYRA_VIRTUAL_UNIT="$WORK/unit"
GOLDEN="$LAYRA_SOURCE_DIR/tests/data/default-mackie-mplus.bin"

start_x
start_app
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
wait_size "$WIN" 1000x576
connect_first_port "$WIN"

# "Send Data".
focus "$WIN"
xdotool mousemove --window "$WIN" 478 557 click 1
BOX=$(wait_window "Send Mapping" 50) || fail "no result box"
note "result box '$(xdotool getwindowname "$BOX")' shown"

[ -f "$LAYRA_VIRTUAL_UNIT/transfer-1.txt" ] || fail "the unit recorded no transfer"
cmp "$LAYRA_VIRTUAL_UNIT/transfer-1.bin" "$GOLDEN" || fail "the transfer differs from the golden bytes"
grep -q "closing message: 9E 7F 7F" "$LAYRA_VIRTUAL_UNIT/transfer-1.txt" || fail "no closing message recorded"
note "transfer-1.bin equals $(basename "$GOLDEN") ($(stat -c %s "$GOLDEN") bytes)"

focus "$BOX"
xdotool key Return
wait_gone "Send Mapping" 30 || fail "the result box stayed open"
focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
