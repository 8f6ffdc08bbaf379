#!/usr/bin/env bash
# Files named on the command line: the first start opens its file; a second start hands
# its file over (a relative path, resolved in the second start's folder); what is not a
# file is ignored, and a file that cannot be loaded leaves the editor running.
source "$(dirname "$0")/lib.sh"
: "${LAYRA_CLI:?the command-line tool}"

mkdir -p "$WORK/maps/sub dir"
"$LAYRA_CLI" defaults logic -o "$WORK/maps/first map.layra"
"$LAYRA_CLI" defaults pro-tools -o "$WORK/maps/sub dir/second.layra"
printf '<map mode="logic"><controls>' >"$WORK/maps/broken.layra"

APP_TITLE="Zantor M+/X+ Layra V2.11"

start_x
start_app --no-such-option "$WORK/maps/first map.layra"
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
FIRST=$APP_PID

wait_name "$WIN" "first map.layra - $APP_TITLE" || fail "the first file was not opened: '$(xdotool getwindowname "$WIN")'"

# A second start from another folder with a relative path, after words that are not files.
(cd "$WORK/maps/sub dir" && "$LAYRA_APP" nothing-here second.layra >>"$WORK/app.log" 2>&1) || fail "the second start failed"
kill -0 "$FIRST" || fail "the first instance ended"
# The running editor has loaded it once its title names it.
wait_name "$WIN" "second.layra - $APP_TITLE" || fail "the handed-over file was not loaded: '$(xdotool getwindowname "$WIN")'"

SETTINGS="$LAYRA_SETTINGS_DIR/ZantorPlus.conf"
MODE=$(quit_and_print_mode "$WIN" "$FIRST")
[ "$MODE" = "pro-tools" ] || fail "the handed-over file was not loaded (mode '$MODE')"
note "the first file and then the handed-over relative one were loaded (mode $MODE at exit)"

# The first file alone: its mode is the one at exit.
rm -f "$SETTINGS"
start_app "$WORK/maps/first map.layra"
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
wait_name "$WIN" "first map.layra - $APP_TITLE" || fail "the file on the command line was not opened: '$(xdotool getwindowname "$WIN")'"
MODE=$(quit_and_print_mode "$WIN" "$APP_PID")
[ "$MODE" = "logic" ] || fail "the file on the command line was not loaded (mode '$MODE')"
note "a start with a file opened it (mode $MODE)"

# A file that cannot be loaded: the message over the default maps, the editor stays.
rm -f "$SETTINGS"
start_app "$WORK/maps/broken.layra"
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
BOX=$(wait_window "Load Mapping" 100) || fail "no message about the broken file"
kill -0 "$APP_PID" || fail "the editor ended"
note "a broken file shows the load message; the editor runs"
# Ended, and its window gone, before the next start: a window still closing would be
# taken for the next editor's.
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
wait_window_destroyed "$WIN" || fail "the editor's window stayed after it ended"

# A runtime folder whose socket path is longer than a socket address can hold: the
# hand-over still arrives.
export LAYRA_RUNTIME_DIR="$WORK/runtime-$(printf 'x%.0s' $(seq 1 120))"
rm -f "$SETTINGS"
start_app
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
(cd "$WORK/maps/sub dir" && "$LAYRA_APP" second.layra >>"$WORK/app.log" 2>&1) || fail "the second start failed with a long runtime folder"
wait_name "$WIN" "second.layra - $APP_TITLE" || fail "the file handed over through a long runtime folder was not loaded: '$(xdotool getwindowname "$WIN")'"
MODE=$(quit_and_print_mode "$WIN" "$APP_PID")
[ "$MODE" = "pro-tools" ] || fail "the file handed over through a long runtime folder was not loaded (mode '$MODE')"
note "a runtime folder of ${#LAYRA_RUNTIME_DIR} bytes: the hand-over arrived"

# An editor that holds the lock but takes no hand-over: a second start says so and fails.
export LAYRA_RUNTIME_DIR="$WORK/held"
mkdir -m 700 "$LAYRA_RUNTIME_DIR"
# (flock becomes the sleep itself, so the clean-up's kill ends the holder and nothing is
# left holding the script's output open.)
flock --no-fork "$LAYRA_RUNTIME_DIR/instance.lock" sleep 60 >/dev/null 2>&1 &
APP_PIDS+=("$!")
for _ in $(seq 1 50); do [ -e "$LAYRA_RUNTIME_DIR/instance.lock" ] && break; sleep 0.1; done
set +e
"$LAYRA_APP" "$WORK/maps/first map.layra" >"$WORK/second.out" 2>"$WORK/second.err"
STATUS=$?
set -e
[ "$STATUS" -ne 0 ] || fail "a second start whose hand-over failed exited 0"
grep -q "could not hand its command line to it" "$WORK/second.err" || fail "the failed hand-over was not reported: $(cat "$WORK/second.err")"
note "a failed hand-over: exit $STATUS, '$(grep -m1 "hand its command line" "$WORK/second.err")'"
