#!/usr/bin/env bash
# The Windows editor under Wine, end to end: its window with its title and client size,
# "Connect" and "Send Data" to the virtual unit, whose recording must equal the golden
# bytes of the Linux build (tests/data), Escape to quit, and the settings file in Wine's
# common application-data folder.
# Usage: tools/windows/e2e.sh BUILD   (DISPLAY and LAYRA_WINEPREFIX set by run-tests.sh)
set -euo pipefail
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(realpath "$1")
export LAYRA_APP="$BUILD/src/LayraApp_artefacts/Release/zantor-layra.exe"
export LAYRA_SOURCE_DIR="$SOURCE"
DISPLAY_OF_RUN="$DISPLAY"
source "$SOURCE/tests/e2e/lib.sh"
export DISPLAY="$DISPLAY_OF_RUN"

# The settings go where the program puts them on Windows, not to a test folder.
unset LAYRA_SETTINGS_DIR LAYRA_RUNTIME_DIR
SETTINGS="$LAYRA_WINEPREFIX/drive_c/ProgramData/OrvexAudio/ZantorPlus/ZantorPlus.conf"
rm -f "$SETTINGS"
# The kept work of earlier runs in this prefix (in each user's %LOCALAPPDATA%) goes too.
rm -rf "$LAYRA_WINEPREFIX"/drive_c/users/*/AppData/Local/zantor-layra

export LAYRA_VIRTUAL_UNIT="Z:$WORK/unit"
GOLDEN="$SOURCE/tests/data/default-mackie-mplus.bin"

start_app() {
    "$SOURCE/tools/windows/wine-run.sh" "$LAYRA_APP" "$@" >>"$WORK/app.log" 2>&1 &
    APP_PID=$!
    APP_PIDS+=("$APP_PID")
}

# A map in a folder whose name has spaces and letters outside ASCII, for the hand-over.
MAPS="$WORK/maps/Mäps für Studio"
mkdir -p "$MAPS"
"$SOURCE/tools/windows/wine-run.sh" "$BUILD/src/layra-cli.exe" defaults pro-tools -o "Z:$MAPS/zweite Karte é.layra"
[ -f "$MAPS/zweite Karte é.layra" ] || fail "layra-cli.exe did not write to a path outside ASCII"

APP_TITLE="Zantor M+/X+ Layra V2.11"

# Wine gives a window the keyboard only when the Windows side activates it: a click on the
# empty corner right of the command buttons does, and the window has the keyboard once the
# X server says so.
activate() {
    focus "$1"
    click_at "$1" corner
    wait_focus "$1" 100 || fail "window $1 did not take the focus after a click"
}

start_app
WIN=$(wait_window "Zantor M" 300 1000x576) || { cat "$WORK/app.log" >&2; fail "no editor window of 1000x576 ($(window_list "Zantor M"))"; }
title=$(xdotool getwindowname "$WIN")
[ "$title" = "$APP_TITLE" ] || fail "the title is '$title'"
note "window '$title', $(window_size "$WIN")"
[ -n "${LAYRA_WINDOWS_SHOT:-}" ] && { wait_still "$WIN" shot; cp "$WORK/shot.png" "$LAYRA_WINDOWS_SHOT"; note "screenshot $LAYRA_WINDOWS_SHOT"; }
connect_first_port "$WIN"

send_data_to_unit "$WIN" "$WORK/unit" "$GOLDEN"

# Wine gives a window the keyboard only when the Windows side activates it, so the box
# is answered with the mouse.
click_box_button "Send Mapping" || fail "the result box stayed open"

# A second start with a file named relative to the folder it is made in: it hands the
# file to the running editor (which runs in another folder) and ends.
FIRST=$APP_PID
(cd "$MAPS" && "$SOURCE/tools/windows/wine-run.sh" "$LAYRA_APP" "zweite Karte é.layra") >>"$WORK/app.log" 2>&1 ||
    fail "the second start failed"
kill -0 "$FIRST" || fail "the first editor ended"
[ "$(xdotool search --onlyvisible --name "Zantor M" | wc -l)" = 1 ] || fail "a second editor window opened"
# The running editor has loaded the file once its title names it.
wait_name "$WIN" "zweite Karte é.layra - $APP_TITLE" 100 || fail "the handed-over file was not loaded: '$(xdotool getwindowname "$WIN")'"
note "a second start handed its file over and ended"

activate "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 200 || fail "Escape did not end the editor"
MODE=$(settings_current_mode "$SETTINGS")
[ "$MODE" = "pro-tools" ] || fail "the handed-over file was not loaded (mode '$MODE')"
[ -f "$SETTINGS" ] || fail "no settings file at C:\\ProgramData\\OrvexAudio\\ZantorPlus\\ZantorPlus.conf"
note "settings written to C:\\ProgramData\\OrvexAudio\\ZantorPlus\\ZantorPlus.conf (mode $MODE: the handed-over file)"

# The work is kept in the user's own %LOCALAPPDATA%: a new start has the handed-over map
# and names its file.
STATE=$(ls "$LAYRA_WINEPREFIX"/drive_c/users/*/AppData/Local/zantor-layra/state.xml 2>/dev/null | head -n 1 || true)
[ -n "$STATE" ] || fail "no kept state in %LOCALAPPDATA%\\zantor-layra"
start_app
WIN=$(wait_window "Zantor M" 300) || { cat "$WORK/app.log" >&2; fail "no editor window at the second start"; }
wait_name "$WIN" "zweite Karte é.layra - $APP_TITLE" 100 ||
    fail "the kept work is not back: the title is '$(xdotool getwindowname "$WIN")'"
note "a new start has the kept work: '$(xdotool getwindowname "$WIN")' (kept in ${STATE#$LAYRA_WINEPREFIX/})"
activate "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 200 || fail "Escape did not end the editor"
echo "e2e under Wine: passed"
