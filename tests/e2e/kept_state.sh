#!/usr/bin/env bash
# The work kept across runs, with the real editor under Xvfb: an edit, the mode, the view
# and the file come back after Escape and after kill -9 (once the short delay has passed);
# a corrupt kept file is moved aside and the defaults used; --defaults starts from the
# defaults and leaves the kept file alone until the next change.
source "$(dirname "$0")/lib.sh"
: "${LAYRA_CLI:?the command-line tool}"

APP_TITLE="Zantor M+/X+ Layra V2.11"
STATE="$XDG_STATE_HOME/zantor-layra/state.xml"
DOT='*'
DASH='-' 
"$LAYRA_CLI" defaults usrdef-mcp -o "$WORK/mine.layra"

# The value of a control in a mode's map of the kept file, and the kept mode and view.
kept() {
    python3 - "$STATE" "$@" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
what = sys.argv[2]
if what == "value":
    mode, cid = sys.argv[3], sys.argv[4]
    m = [m for m in root.find("modes") if m.get("mode") == mode][0]
    print([c for c in m.find("controls") if c.get("id") == cid][0].get("value"))
else:
    print(root.get(what))
PY
}

# Picks another message for the first channel knob: a click on the knob, then on the
# message field, whose list (once it is open) the arrow key and Return choose from.
edit_first_knob() {
    local win="$1"
    focus "$win"
    click_at "$win" knob1
    open_list "$win" message_field >/dev/null || fail "the Message list did not open"
    xdotool key Down Return
    wait_menu_gone || fail "the Message list stayed open"
}

# Waits until the kept file holds another value for knob 65 of User Define (MCP) than $1.
wait_kept_knob_changed() {
    for _ in $(seq 1 60); do
        [ -f "$STATE" ] && [ "$(kept value usrdef-mcp 65 2>/dev/null)" != "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

start_x

# 1. An edit, the extender view, Escape, a new start: all of it back.
start_app "$WORK/mine.layra"
WIN=$(wait_window "Zantor M" 150 1000x576) || fail "no editor window of 1000x576"
wait_name "$WIN" "mine.layra $DASH $APP_TITLE" || fail "the title does not name the file: '$(xdotool getwindowname "$WIN")'"
edit_first_knob "$WIN"
wait_name "$WIN" "mine.layra $DOT $DASH $APP_TITLE" || fail "the title does not mark the edit: '$(xdotool getwindowname "$WIN")'"
note "title after the edit: '$(xdotool getwindowname "$WIN")'"
focus "$WIN"
xdotool key x
wait_size "$WIN" 786x576
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
[ -f "$STATE" ] || fail "no kept state at $STATE"
EDITED=$(kept value usrdef-mcp 65)
[ "$EDITED" != "$(python3 -c 'import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); print([c for c in r.find("controls") if c.get("id")=="65"][0].get("value"))' "$WORK/mine.layra")" ] \
    || fail "the kept knob has the file's value"
[ -f "$LAYRA_SETTINGS_DIR/ZantorPlus.conf" ] || fail "the shared settings file was not written"

start_app
WIN=$(wait_window "Zantor M" 150) || fail "no editor window after the restart"
wait_size "$WIN" 786x576
wait_name "$WIN" "mine.layra $DOT $DASH $APP_TITLE" || fail "the edit or the file is not back: '$(xdotool getwindowname "$WIN")'"
note "after Escape and a new start: $(window_size "$WIN"), '$(xdotool getwindowname "$WIN")', knob 65 value $EDITED"

# 2. Another edit and the main view, then kill -9 once the delay has passed.
BEFORE=$(cat "$STATE")
focus "$WIN"
xdotool key m
wait_size "$WIN" 1000x576
edit_first_knob "$WIN"
# Killed once the editor has kept the edit (it does within two seconds).
wait_kept_knob_changed "$EDITED" || fail "the second edit was not kept within 6 s"
kill -9 "$APP_PID"
wait_exit "$APP_PID" 50 || fail "the editor did not end"
[ "$(cat "$STATE")" != "$BEFORE" ] || fail "nothing was kept before kill -9"
[ "$(kept view)" = main ] || fail "the kept view is $(kept view)"
KILLED=$(kept value usrdef-mcp 65)
[ "$KILLED" != "$EDITED" ] || fail "the second edit was not kept"
rm -rf "$LAYRA_RUNTIME_DIR"   # the lock of the killed editor

start_app
WIN=$(wait_window "Zantor M" 150) || fail "no editor window after kill -9"
wait_size "$WIN" 1000x576
wait_name "$WIN" "mine.layra $DOT $DASH $APP_TITLE" || fail "not back after kill -9: '$(xdotool getwindowname "$WIN")'"
note "after kill -9 and a new start: $(window_size "$WIN"), knob 65 value $KILLED"
cp "$STATE" "$WORK/good-state.xml"
focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"

# 3. A corrupt kept file: moved aside, the defaults, the editor runs.
printf '<layra-state version="1" mode="usrdef-mcp"><modes>' >"$STATE"
start_app
WIN=$(wait_window "Zantor M" 150) || fail "no editor window with a corrupt kept state"
wait_size "$WIN" 1000x576
wait_name "$WIN" "$APP_TITLE" || fail "not the defaults: '$(xdotool getwindowname "$WIN")'"
BAD=$(ls "$XDG_STATE_HOME/zantor-layra/" | grep '^state.xml.bad-' || true)
[ "$(echo "$BAD" | grep -c .)" = 1 ] || fail "the corrupt file was not moved aside ($BAD)"
[ "$(cat "$XDG_STATE_HOME/zantor-layra/$BAD")" = '<layra-state version="1" mode="usrdef-mcp"><modes>' ] || fail "the moved file differs"
[ ! -e "$STATE" ] || fail "the corrupt file is still in place"
[ -n "${LAYRA_E2E_SHOTS:-}" ] && import -window "$WIN" "$LAYRA_E2E_SHOTS/corrupt.png"
note "a corrupt kept file was moved aside as $BAD; the editor started from the defaults"
focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
[ ! -e "$STATE" ] || fail "a start without a change wrote a kept state"

# 4. --defaults: the defaults, the kept file untouched until the next change.
cp "$WORK/good-state.xml" "$STATE"
start_app --defaults
WIN=$(wait_window "Zantor M" 150) || fail "no editor window with --defaults"
wait_size "$WIN" 1000x576
# Nothing is kept without a change: what a change would have written is there within two
# seconds, so the file is looked at after longer than that.
sleep 2.5
[ "$(xdotool getwindowname "$WIN")" = "$APP_TITLE" ] || fail "--defaults did not start from the defaults: '$(xdotool getwindowname "$WIN")'"
cmp -s "$STATE" "$WORK/good-state.xml" || fail "--defaults changed the kept state before a change"
focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
cmp -s "$STATE" "$WORK/good-state.xml" || fail "--defaults changed the kept state at the end without a change"

start_app --defaults
WIN=$(wait_window "Zantor M" 150) || fail "no editor window with --defaults"
focus "$WIN"
xdotool key x
wait_size "$WIN" 786x576
for _ in $(seq 1 60); do cmp -s "$STATE" "$WORK/good-state.xml" || break; sleep 0.1; done
! cmp -s "$STATE" "$WORK/good-state.xml" || fail "a change after --defaults was not kept within 6 s"
[ "$(kept view)" = extender ] && [ "$(kept mode)" = mackie ] || fail "the kept state is not the defaults' ($(kept mode), $(kept view))"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
note "--defaults left the kept state alone until the view was changed"

"$LAYRA_APP" --help | grep -q -- '--defaults' || fail "--help does not name --defaults"
note "--help names --defaults"
