#!/usr/bin/env bash
# The real editor used with the keyboard alone, under a stacking window manager (openbox):
# Ctrl+P proposes the home folder when there is neither a map file nor a documents folder;
# Save Mapping, Load Mapping and Print Sheet take a typed file name at once (the name field
# has the keys when the dialog opens); User Define is chosen in its list with the keys; with
# nothing selected, Shift+Tab into the picture selects the first control (the first channel's
# knob) and Tab and Down edit its message; a sheet is proposed beside the map's file; the box
# of a sheet that could not be saved is answered with Return.
source "$(dirname "$0")/lib.sh"
: "${LAYRA_CLI:?the command-line tool}"
command -v openbox >/dev/null || { echo "openbox is needed"; exit 1; }

APP_TITLE="Zantor M+/X+ Layra V2.11"
STATE="$XDG_STATE_HOME/zantor-layra/state.xml"
export HOME="$WORK/home"              # no Documents folder in it
mkdir -p "$HOME" "$WORK/maps" "$WORK/bin"
# The sheet is "opened" by a stand-in for the desktop's program, which notes the file.
printf '#!/bin/sh\necho "$1" >>"%s/opened.txt"\n' "$WORK" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"
"$LAYRA_CLI" defaults logic -o "$WORK/maps/other.layra"
"$LAYRA_CLI" defaults usrdef-mcp -o "$WORK/default.layra"
DEFAULT=$(python3 -c 'import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); print([c for c in r.find("controls") if c.get("id")=="65"][0].get("value"))' "$WORK/default.layra")
ln -s "$WORK/nowhere/sheet.html" "$WORK/maps/dangling.html"   # a sheet cannot be saved there

kept_value() {
    python3 - "$STATE" "$1" "$2" <<'PY' 2>/dev/null || true
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
m = [m for m in root.find("modes") if m.get("mode") == sys.argv[2]][0]
print([c for c in m.find("controls") if c.get("id") == sys.argv[3]][0].get("value"))
PY
}

wait_title() { wait_name "$WIN" "$1" 100 || fail "$2: the title is '$(xdotool getwindowname "$WIN")', not '$1'"; }

# The files the run has saved, for a failure's message.
saved_files() { find "$WORK" -newer "$WORK/maps/other.layra" -type f \( -name "*.layra" -o -name "*.html" \) -printf '%P ' 2>/dev/null; }

# Types a file name into the chooser with that title as its first keys, then Return.
type_into_chooser() {
    local title="$1" name="$2" dlg
    dlg=$(wait_window "$title" 150) || fail "no '$title' dialog"
    # The keys reach the dialog once the window manager has given it the focus.
    for _ in $(seq 1 100); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dlg" ] && break; sleep 0.05; done
    [ "$(xdotool getwindowfocus)" = "$dlg" ] || fail "the '$title' dialog has not got the keys"
    xdotool type --delay 30 "$name"
    xdotool key Return
    wait_window_destroyed "$dlg" 100 || fail "'$title' stayed open after its name was typed"
}

# Opens the focused selector's list with Space and picks in it with the keys.
pick_in_list() {
    xdotool mousemove --window "$WIN" 990 470
    shot_still "$WIN" before-list
    xdotool key space
    wait_list_stays "$WIN" before-list 4000 || fail "Space did not open the list"
    xdotool key "$@" Return
}

start_x
start_wm
(cd "$WORK/maps" && exec "$LAYRA_APP" >>"$WORK/app.log" 2>&1) &
APP_PID=$!
APP_PIDS+=("$APP_PID")
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
for _ in $(seq 1 250); do [ "$(window_size "$WIN")" = 1000x576 ] && break; sleep 0.05; done
wait_size "$WIN" 1000x576
focus "$WIN"

# Mackie has no file, the home folder no Documents: the sheet is proposed at home.
xdotool key ctrl+p
type_into_chooser "Print Sheet" "home-sheet.html"
for _ in $(seq 1 100); do [ -f "$HOME/home-sheet.html" ] && break; sleep 0.1; done
[ -f "$HOME/home-sheet.html" ] || fail "without a map file and a documents folder the sheet was not proposed at home"
note "no map file, no ~/Documents: the sheet was proposed in the home folder"

# User Define chosen with the keys: Tab to the mode selector, Space, three entries on.
focus "$WIN"
xdotool key Tab
pick_in_list Down Down Down

# Shift+Tab from the mode selector: the protocol selector, then the picture, where nothing
# is selected: the first control (the first channel's knob) is. Tab goes on to the protocol
# and mode selectors and the knob's fields (Msg Type, Channel, Message); Down in the
# message field picks its next message.
xdotool key shift+Tab shift+Tab
xdotool key Tab Tab Tab Tab Tab Down
for _ in $(seq 1 60); do [ "$(kept_value usrdef-mcp 65)" = "$((DEFAULT + 1))" ] && break; sleep 0.1; done
[ "$(kept_value usrdef-mcp 65)" = "$((DEFAULT + 1))" ] \
    || fail "the first knob's message was not moved on with the keys (kept: '$(kept_value usrdef-mcp 65)', default $DEFAULT)"
note "keys alone: User Define picked, the first knob selected from the picture, its message moved on ($DEFAULT -> $((DEFAULT + 1)))"

# Save Mapping: back round through the fields and selectors to the picture, then Save File.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Return
type_into_chooser "Save Mapping" "typed.layra"
# Saved once the title names the file; the keys are the editor's again once its window has
# the focus back from the chooser.
wait_title "typed.layra - $APP_TITLE" "after Save Mapping"
[ -f "$WORK/maps/typed.layra" ] || fail "Save Mapping did not save under the typed name (saved: $(saved_files))"
wait_focus "$WIN" || fail "the editor did not get the keys back after Save Mapping"
note "Save Mapping took the typed name: typed.layra"

# Load Mapping: Shift+Tab from Save File to Load File.
xdotool key shift+Tab Return
type_into_chooser "Load Mapping" "other.layra"
wait_title "other.layra - $APP_TITLE" "after Load Mapping"
wait_focus "$WIN" || fail "the editor did not get the keys back after Load Mapping"
note "Load Mapping took the typed name: other.layra"

# Print Sheet: proposed beside the map's file.
xdotool key ctrl+p
type_into_chooser "Print Sheet" "typed-sheet.html"
for _ in $(seq 1 100); do [ -f "$WORK/opened.txt" ] && grep -q typed-sheet "$WORK/opened.txt" && break; sleep 0.1; done
[ -f "$WORK/maps/typed-sheet.html" ] || fail "the sheet was not saved beside the map's file (saved: $(saved_files))"
grep -q "typed-sheet.html" "$WORK/opened.txt" || fail "the saved sheet was not opened"
note "Print Sheet took the typed name, beside the map's file"

# A sheet that cannot be saved (a link that leads nowhere): the box has the keys, Return answers it.
focus "$WIN"
xdotool key ctrl+p
type_into_chooser "Print Sheet" "dangling.html"
BOX=$(wait_window "Print Sheet" 100) || fail "no box about the sheet that could not be saved"
for _ in $(seq 1 100); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$BOX" ] && break; sleep 0.05; done
[ "$(xdotool getwindowfocus)" = "$BOX" ] || fail "the box about the sheet that could not be saved has not got the keys"
xdotool key Return
wait_window_destroyed "$BOX" 100 || fail "Return did not answer the box"
note "the box about the sheet that could not be saved had the keys; Return closed it"

focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
