#!/usr/bin/env bash
# The real editor under Xvfb: title and size, the view keys, a second start, Escape and
# the settings file written on the way out.
source "$(dirname "$0")/lib.sh"

start_x
start_app
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
FIRST=$APP_PID

[ "$(xdotool getwindowname "$WIN")" = "Zantor M+/X+ Layra V2.11" ] || fail "title is '$(xdotool getwindowname "$WIN")'"
wait_size "$WIN" 1000x576
note "window '$(xdotool getwindowname "$WIN")' $(window_size "$WIN")"

# The first key after the window has appeared, with no pause: it must not be lost.
focus "$WIN"
xdotool key x
wait_size "$WIN" 786x576
xdotool key m
wait_size "$WIN" 1000x576
note "X and M switch between 786 and 1000 pixels"

# Another window takes the focus; a second start hands over and ends.
xmessage -title "another program" "another program" &
OTHER_PID=$!
APP_PIDS+=("$OTHER_PID")
OTHER=$(wait_window "another program" 50 || true)
[ -n "$OTHER" ] || fail "no second window"
focus "$OTHER"

start_app
SECOND=$APP_PID
wait_exit "$SECOND" 100 || fail "the second start did not end"
wait "$SECOND" || fail "the second start failed"
[ "$(xdotool search --onlyvisible --name "Zantor M\+/X\+ Layra" | wc -l)" -eq 1 ] || fail "more than one editor window"
kill -0 "$FIRST" || fail "the first instance ended"
for _ in $(seq 1 30); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$WIN" ] && break; sleep 0.1; done
[ "$(xdotool getwindowfocus)" = "$WIN" ] || fail "the running editor did not come to the front"
note "a second start ended; the running editor came to the front"
kill "$OTHER_PID" 2>/dev/null || true

[ ! -e "$LAYRA_SETTINGS_DIR/ZantorPlus.conf" ] || fail "settings written too early"
focus "$WIN"
xdotool key Escape
wait_exit "$FIRST" 100 || fail "Escape did not end the editor"
wait "$FIRST" || fail "the editor ended with an error"

SETTINGS="$LAYRA_SETTINGS_DIR/ZantorPlus.conf"
[ -f "$SETTINGS" ] || fail "no settings file"
MODES=$(settings_modes "$SETTINGS")
echo "$MODES" | python3 -c '
import sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.read())
assert root.tag == "modes", root.tag
keys = [m.get("mode") for m in root]
assert keys == ["mackie", "logic", "pro-tools", "usrdef-mcp", "usrdef-hui"], keys
assert all(len(m.find("controls")) == 89 for m in root)
assert root.get("current") == "mackie"
' || fail "the settings file does not hold the five maps"
note "Escape ended the editor; $SETTINGS holds the five maps"
