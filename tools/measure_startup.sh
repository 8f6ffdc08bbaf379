#!/usr/bin/env bash
# Start-up time to a visible window and resident memory of the editor and of the bare
# window program, under Xvfb, at a desktop scale of 1 or 2 (the scale comes from an
# XSettings daemon, as on a desktop). With a fourth argument, a screenshot of the
# editor's window is written there.
# Usage: tools/measure_startup.sh [build folder] [runs] [scale] [screenshot.png]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-5}
SCALE=${3:-1}
SHOT=${4:-}
APP=$(ls "$BUILD"/src/LayraApp_artefacts/*/zantor-layra | head -n1)
BARE=$(ls "$BUILD"/tools/LayraBareWindow_artefacts/*/layra-bare-window 2>/dev/null | head -n1 || true)
WORK=$(mktemp -d)
export LAYRA_SETTINGS_DIR="$WORK/settings" LAYRA_RUNTIME_DIR="$WORK/runtime" XDG_STATE_HOME="$WORK/state"
# LAYRA_KEPT_STATE: a kept working state the editor starts with (copied in before each run).
KEPT=${LAYRA_KEPT_STATE:-}

mkfifo "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset 3>"$WORK/displayfd" >/dev/null 2>&1 &
XPID=$!
read -r n <"$WORK/displayfd"
export DISPLAY=":$n"
printf 'Gdk/WindowScalingFactor %d\nXft/DPI %d\n' "$SCALE" $((96 * 1024 * SCALE)) >"$WORK/xsettingsd.conf"
# The toolkit takes a display's scale only where a desktop has published its work area,
# as every window manager does; a bare X server has none, so publish it.
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 2560, 1600"
xsettingsd -c "$WORK/xsettingsd.conf" >/dev/null 2>&1 &
SPID=$!
trap 'kill $SPID $XPID 2>/dev/null; rm -rf "$WORK"' EXIT
sleep 1

measure() {
    local program="$1" name="$2"
    local start end pid w
    if [ -n "$KEPT" ]; then mkdir -p "$XDG_STATE_HOME/zantor-layra"; cp "$KEPT" "$XDG_STATE_HOME/zantor-layra/state.xml"; fi
    start=$(date +%s.%N)
    "$program" >/dev/null 2>&1 &
    pid=$!
    while :; do
        w=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)
        [ -n "$w" ] && break
        sleep 0.005
    done
    end=$(date +%s.%N)
    sleep 1
    if [ -n "$SHOT" ] && [ "$name" = "Zantor M" ]; then
        echo "window $(xwininfo -id "$w" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}') at scale $SCALE" >&2
        import -window "$w" "$SHOT"
        SHOT=""
    fi
    local rss
    rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
    kill $pid; wait $pid 2>/dev/null || true
    echo "$(echo "$end - $start" | bc) $rss"
}

for which in editor bare; do
    [ $which = bare ] && [ -z "$BARE" ] && { echo "no bare window program in $BUILD (built with the tools)"; continue; }
    for i in $(seq 1 "$RUNS"); do
        if [ $which = editor ]; then measure "$APP" "Zantor M"; else measure "$BARE" "Bare Window"; fi
    done | sort -n | awk -v w=$which '{t[NR]=$1; r[NR]=$2} END {m=int((NR+1)/2); printf "%s: median start-up %.3f s, resident %d KiB\n", w, t[m], r[m]}' | sed "s/^/scale $SCALE /"
done
