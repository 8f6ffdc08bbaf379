#!/usr/bin/env bash
# Files dropped on the real editor's window (XDND, as a file manager drops them) under a
# stacking window manager (openbox): a .layra loads as "Load File" loads it (the title names
# it, Ctrl+Z takes the whole load back), a drop without one is said in a box; the files last
# loaded or saved are listed by the arrow on "Load File" and picked there with the keys, and
# the list is kept for the next start.
source "$(dirname "$0")/lib.sh"
: "${LAYRA_CLI:?the command-line tool}"
command -v openbox >/dev/null || { echo "openbox is needed"; exit 1; }

APP_TITLE="Zantor M+/X+ Layra V2.11"
DROP=$(xdnd_dropper)
mkdir -p "$WORK/maps"
"$LAYRA_CLI" defaults usrdef-mcp -o "$WORK/maps/dropped.layra"
"$LAYRA_CLI" defaults logic -o "$WORK/maps/second.layra"
echo "notes" >"$WORK/maps/notes.txt"

# Drops the files (their URIs) on the window at a point of it; prints what the sender saw.
drop_on() {
    local win="$1" x="$2" y="$3" ox oy
    shift 3
    ox=$(xwininfo -id "$win" | awk '/Absolute upper-left X:/ {print $4}')
    oy=$(xwininfo -id "$win" | awk '/Absolute upper-left Y:/ {print $4}')
    "$DROP" "$win" $((ox + x)) $((oy + y)) "$@"
}

start_x
start_wm
start_app
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
for _ in $(seq 1 250); do [ "$(window_size "$WIN")" = 1000x576 ] && break; sleep 0.05; done
wait_size "$WIN" 1000x576
[ "$(xdotool getwindowname "$WIN")" = "$APP_TITLE" ] || fail "not the plain title at start"

# A .layra dropped on the picture: loaded, the title names it.
OUT=$(drop_on "$WIN" 500 300 "file://$WORK/maps/dropped.layra") || fail "the drop was not taken: $OUT"
echo "$OUT" | grep -q "^finished" || fail "the drop did not finish: $OUT"
wait_name "$WIN" "dropped.layra - $APP_TITLE" 100 || fail "the dropped file was not loaded: '$(xdotool getwindowname "$WIN")'"
note "dropped.layra dropped: $(echo "$OUT" | tr '\n' ' ')-> '$(xdotool getwindowname "$WIN")'"
[ -n "${LAYRA_E2E_SHOTS:-}" ] && import -window "$WIN" "$LAYRA_E2E_SHOTS/dropped.png"

# One step takes the load back (the map and its file).
focus "$WIN"
xdotool key ctrl+z
wait_name "$WIN" "$APP_TITLE" 100 || fail "Ctrl+Z did not take the load back: '$(xdotool getwindowname "$WIN")'"
note "Ctrl+Z took the dropped load back"

# A drop without a map file: a box says so; nothing loaded.
OUT=$(drop_on "$WIN" 500 300 "file://$WORK/maps/notes.txt") || true
BOX=$(wait_window "Load Mapping" 100) || fail "nothing said about a dropped file that is no map"
click_box_button "Load Mapping" || fail "the box did not close"
[ "$(xdotool getwindowname "$WIN")" = "$APP_TITLE" ] || fail "a dropped text file changed the map"
note "a dropped notes.txt was said to be no map file"

# second.layra loaded too (dropped, the names handed over as a file manager does with several).
OUT=$(drop_on "$WIN" 300 200 "file://$WORK/maps/notes.txt" "file://$WORK/maps/second.layra")
wait_name "$WIN" "second.layra - $APP_TITLE" 100 || fail "the second drop was not loaded: '$(xdotool getwindowname "$WIN")'"

# The recent files: the arrow at the right end of "Load File" lists them, newest first;
# Down goes to the second entry (dropped.layra), Return loads it.
focus "$WIN"
xdotool mousemove --window "$WIN" 990 470
shot_still "$WIN" before-recent
xdotool mousemove --window "$WIN" 622 557 click 1
xdotool mousemove --window "$WIN" 990 470
wait_list_stays "$WIN" before-recent 4000 || fail "the arrow on Load File did not open the recent files"
[ -n "${LAYRA_E2E_SHOTS:-}" ] && cp "$WORK/list-now.png" "$LAYRA_E2E_SHOTS/recent.png"
xdotool key Down Down Return
wait_name "$WIN" "dropped.layra - $APP_TITLE" 100 || fail "the recent file picked was not loaded: '$(xdotool getwindowname "$WIN")'"
note "the recent files listed second.layra and dropped.layra; dropped.layra picked with the keys"

# Kept for the next start.
focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
python3 - "$XDG_STATE_HOME/zantor-layra/state.xml" "$WORK/maps" <<'PY' || fail "the recent files were not kept"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
paths = [e.get("path") for e in root.findall("recent-file")]
want = [sys.argv[2] + "/dropped.layra", sys.argv[2] + "/second.layra"]
sys.exit(0 if paths == want else print("kept:", paths) or 1)
PY
note "the recent files are kept: dropped.layra, second.layra"
