#!/usr/bin/env bash
# The MIDI monitor in the real editor under a stacking window manager (openbox), with the
# virtual unit: Connect, Ctrl+M opens the monitor's window; three controls touched through
# the unit's "touch" file are listed in order, with their words and controls (saved as text
# with Ctrl+S and a typed name); then the unit floods (10,000 messages a second for 10
# seconds) and the editor keeps answering: the monitor's own frame log (LAYRA_FRAME_LOG)
# says, for each second, the most processor time the editor's message thread used from
# one frame to the next (at most LAYRA_FRAME_LIMIT_MS, 50 by default: what the editor
# itself does per frame, whatever else the machine runs) and the longest time between two
# frames (which a machine busy with other programs lengthens: reported, not judged); the
# editor's memory and processor time are sampled.
# Finally `layra-cli monitor` on the unit prints the same lines and ends on SIGINT with
# status 0. Each step waits for what it needs (a window at its size, a file taken, a line
# logged), never a fixed time.
#
# LAYRA_FLOOD_REPORT naming a file: the figures of the flood are written there.
source "$(dirname "$0")/lib.sh"
: "${LAYRA_CLI:?the command-line tool}"
command -v openbox >/dev/null || { echo "openbox is needed"; exit 1; }

UNIT="$WORK/unit"
export HOME="$WORK/home"              # the monitor proposes its documents folder
mkdir -p "$HOME/Documents"
FRAMES="$WORK/frames.txt"
export LAYRA_VIRTUAL_UNIT="$UNIT"
export LAYRA_FRAME_LOG="$FRAMES"
# The most processor time a frame may take while the unit floods (ms). A sanitizer build
# runs the program's code several times slower: there the frames may take three times as
# long (the 50 ms hold for the plain build). Its checker keeps freed memory aside for a
# while (a quarantine): kept small here, so that the memory the editor holds is measured.
SANITIZED=0
grep -qs '^LAYRA_SANITIZE:BOOL=ON' "${LAYRA_BUILD_DIR:-}/CMakeCache.txt" && SANITIZED=1
LIMIT_MS="${LAYRA_FRAME_LIMIT_MS:-$([ "$SANITIZED" = 1 ] && echo 150 || echo 50)}"
export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=8"
# The most the editor's resident memory may grow while the unit floods (kB).
GROWTH_KB=$((32 * 1024))

EXPECTED="90 10 7F; Note 16 (E(0)), channel 1, velocity 127; strip 1 mute
E1 00 40; Pitch bend, channel 2, value 8192; strip 2 fader
B0 10 01; CC 16, channel 1, value 1; strip 1 knob"

# Writes messages into the unit's touch file and waits until the unit has taken them.
touch_unit() {
    printf '%s\n' "$@" >"$UNIT/touch.new"
    mv "$UNIT/touch.new" "$UNIT/touch"
    for _ in $(seq 1 100); do [ -e "$UNIT/touch" ] || return 0; sleep 0.05; done
    fail "the unit did not take its touch file"
}

# The lines without their time (the first field).
untimed() { sed 's/^[0-9.]*; //' "$1"; }

# The last figure of a name in the frame log ("lines-added 3" -> 3).
logged() { tail -n 1 "$FRAMES" 2>/dev/null | awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$APP_PID/status"; }

start_x
start_wm
start_app
WIN=$(wait_window "Zantor M" 150 1000x576) || fail "no editor window of 1000x576"
connect_first_port "$WIN"

# Ctrl+M: the monitor's window opens beside the editor and logs its frames.
focus "$WIN"
xdotool key ctrl+m
MON=$(wait_window "MIDI Monitor" 150) || fail "Ctrl+M opened no monitor window ($(window_list "MIDI Monitor"))"
for _ in $(seq 1 100); do [ -n "$(logged frames)" ] && break; sleep 0.1; done
[ -n "$(logged frames)" ] || fail "the monitor logged no frames"
note "the monitor's window is open ($(window_size "$MON")), $(logged frames) frames in its first second"

# Three controls touched on the unit, one after the other: listed in order.
touch_unit "90 10 7F"
touch_unit "E1 00 40"
touch_unit "B0 10 01"
for _ in $(seq 1 100); do [ "$(logged lines-added)" = 3 ] && break; sleep 0.1; done
[ "$(logged lines-added)" = 3 ] || fail "the monitor listed $(logged lines-added) lines, not 3"

# Ctrl+S in the monitor: its lines saved as text under a typed name.
focus "$MON"
xdotool key ctrl+s
DLG=$(wait_window "Save the monitor" 150) || fail "Ctrl+S opened no file chooser"
for _ in $(seq 1 100); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$DLG" ] && break; sleep 0.05; done
xdotool type --delay 20 "lines.txt"
xdotool key Return
wait_window_destroyed "$DLG" 100 || fail "the file chooser stayed open after its name was typed"
SAVED="$HOME/Documents/lines.txt"
for _ in $(seq 1 50); do [ -s "$SAVED" ] && break; sleep 0.1; done
[ "$(untimed "$SAVED")" = "$EXPECTED" ] || fail "the saved lines are not the three touches in order: $(cat "$SAVED" 2>&1)"
note "the three touches were listed in order, with their controls (saved as text)"

# The flood: a fader swept, 10,000 messages a second for 10 seconds. The frames of the
# seconds it lasts (those logged after it started, up to the one after it ended).
# The flood starts as a second of the frame log begins: its lines are the flood's alone.
LOGGED=$(wc -l <"$FRAMES")
for _ in $(seq 1 100); do [ "$(wc -l <"$FRAMES")" -gt "$LOGGED" ] && break; sleep 0.02; done
RSS_BEFORE=$(rss_kb)
cpu_s() { awk '{ printf "%.2f", ($14 + $15) / '"$(getconf CLK_TCK)"' }' "/proc/$APP_PID/stat"; }
CPU_BEFORE=$(cpu_s)
FLOOD_START=$(date +%s.%N)
LOGGED_BEFORE=$(wc -l <"$FRAMES")
SWEEP=()
for v in 00 10 20 30 40 50 60 70 7F 70 60 50 40 30 20 10; do SWEEP+=("E1 00 $v"); done
touch_unit "${SWEEP[@]}" "flood 100000 10000"
RSS_MAX=$RSS_BEFORE
for _ in $(seq 1 600); do
    [ -e "$UNIT/flood-done" ] && break
    r=$(rss_kb); [ "$r" -gt "$RSS_MAX" ] && RSS_MAX=$r
    sleep 0.1
done
[ -e "$UNIT/flood-done" ] || fail "the unit's flood did not end"
SENT=$(cat "$UNIT/flood-done")
FLOOD_S=$(awk -v a="$FLOOD_START" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
EDITOR_CPU=$(awk -v a="$CPU_BEFORE" -v b="$(cpu_s)" 'BEGIN { printf "%.2f", b - a }')
for _ in $(seq 1 100); do [ "$(logged lines-added)" = 100003 ] && break; sleep 0.1; done
LOGGED_AFTER=$(wc -l <"$FRAMES")
RSS_AFTER=$(rss_kb)
FLOOD_LINES=$(sed -n "$((LOGGED_BEFORE + 1)),${LOGGED_AFTER}p" "$FRAMES")
most() { echo "$FLOOD_LINES" | awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k && $(i + 1) > m) m = $(i + 1) } END { print m + 0 }'; }
LONGEST=$(most longest-gap-ms)
CPU=$(most longest-cpu-ms)
PAINT=$(most longest-paint-ms)
WORKMS=$(most longest-work-ms)
FRAMES_PER_S=$(echo "$FLOOD_LINES" | awk '{ for (i = 1; i < NF; i++) if ($i == "frames") { s += $(i + 1); n++ } } END { printf "%.0f", n ? s / n : 0 }')
REPORT="unit: $SENT; monitor: $(logged lines-added) lines listed, $(logged lines-kept) kept, $(logged dropped) dropped;
frames: about $FRAMES_PER_S a second; the editor's own work per frame at most $CPU ms of processor time (taking the lines $WORKMS ms, painting $PAINT ms); longest time between two frames $LONGEST ms (with the machine's load, $(cut -d' ' -f1-3 /proc/loadavg));
editor processor time: $EDITOR_CPU s in the flood's $FLOOD_S s;
editor memory (resident): $RSS_BEFORE kB before, at most $RSS_MAX kB during, $RSS_AFTER kB after"
note "$REPORT"
[ -n "${LAYRA_FLOOD_REPORT:-}" ] && { echo "$REPORT"; echo "$FLOOD_LINES"; } >"$LAYRA_FLOOD_REPORT"

[ "$(logged lines-added)" = 100003 ] || fail "the monitor listed $(logged lines-added) lines, not 100003"
[ "$(logged lines-kept)" = 10000 ] || fail "the monitor kept $(logged lines-kept) lines, not its 10,000"
[ "$(logged dropped)" = 0 ] || fail "the monitor dropped $(logged dropped) messages"
[ $((RSS_MAX - RSS_BEFORE)) -le "$GROWTH_KB" ] || fail "the editor's memory grew by $((RSS_MAX - RSS_BEFORE)) kB while the unit flooded"
awk -v l="$CPU" -v m="$LIMIT_MS" 'BEGIN { exit !(l <= m) }' || fail "a frame took $CPU ms of processor time while the unit flooded (at most $LIMIT_MS)"

# The editor still answers: Escape in the monitor closes it, the Monitor button opens it
# again, Escape in the editor ends it.
focus "$MON"
xdotool key Escape
wait_gone "MIDI Monitor" 100 || fail "Escape did not close the monitor"
focus "$WIN"
click_at "$WIN" monitor
wait_window "MIDI Monitor" 150 >/dev/null || fail "the Monitor button opened no monitor window"
focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"

# layra-cli monitor on the same unit folder prints the same lines and ends on SIGINT.
"$LAYRA_CLI" monitor >"$WORK/cli.out" 2>"$WORK/cli.err" &
CLI_PID=$!
APP_PIDS+=("$CLI_PID")
for _ in $(seq 1 200); do grep -q "Ctrl+C ends" "$WORK/cli.err" && break; sleep 0.05; done
grep -q "Ctrl+C ends" "$WORK/cli.err" || fail "layra-cli monitor did not start: $(cat "$WORK/cli.err")"
touch_unit "90 10 7F"
touch_unit "E1 00 40"
touch_unit "B0 10 01"
for _ in $(seq 1 100); do [ "$(wc -l <"$WORK/cli.out")" -ge 3 ] && break; sleep 0.05; done
kill -INT "$CLI_PID"
STATUS=0
wait "$CLI_PID" || STATUS=$?
[ "$STATUS" = 0 ] || fail "layra-cli monitor ended with status $STATUS on SIGINT"
[ "$(untimed "$WORK/cli.out")" = "$EXPECTED" ] || fail "layra-cli monitor printed other lines: $(cat "$WORK/cli.out")"
note "layra-cli monitor printed the same three lines and ended on SIGINT with status 0"
