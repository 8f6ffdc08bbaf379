#!/usr/bin/env bash
# A file named with bytes that are not UTF-8 cannot be opened under that name: the editor
# says what is wrong with the name, at its own start and when a second start hands the
# name over; it keeps running.
source "$(dirname "$0")/lib.sh"
: "${LAYRA_CLI:?the command-line tool}"

mkdir -p "$WORK/maps"
"$LAYRA_CLI" defaults logic -o "$WORK/maps/plain.layra"
cp "$WORK/maps/plain.layra" "$WORK/maps/caf"$'\xe9'".layra"

start_x
(cd "$WORK/maps" && exec "$LAYRA_APP" "caf"$'\xe9'".layra" >>"$WORK/app.log" 2>&1) &
APP_PID=$!
APP_PIDS+=("$APP_PID")
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
wait_window "Load Mapping" 100 >/dev/null || fail "nothing said about the name"
[ -n "${LAYRA_E2E_SHOT:-}" ] && import -window root "$LAYRA_E2E_SHOT"
click_box_button "Load Mapping" || fail "the message box did not close"
note "a start with a name that is not UTF-8 says so"

# A second start hands the name over; the running editor says what is wrong with it.
(cd "$WORK/maps" && "$LAYRA_APP" "caf"$'\xe9'".layra" >>"$WORK/app.log" 2>&1) || fail "the second start failed"
wait_window "Load Mapping" 100 >/dev/null || fail "nothing said about the handed-over name"
kill -0 "$APP_PID" || fail "the editor ended"
click_box_button "Load Mapping" || fail "the message box did not close"
note "a handed-over name that is not UTF-8 is named in the running editor"

MODE=$(quit_and_print_mode "$WIN" "$APP_PID")
[ "$MODE" = "mackie" ] || fail "a map was loaded from a name that cannot be opened (mode '$MODE')"
note "no map changed (mode $MODE at exit)"
