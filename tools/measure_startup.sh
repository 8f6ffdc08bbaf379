#!/usr/bin/env bash
# Start-up time to a visible window and resident memory of the editor and of the bare
# window program, under Xvfb. Usage: tools/measure_startup.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-5}
APP="$BUILD/src/LayraApp_artefacts/RelWithDebInfo/zantor-layra"
BARE="$BUILD/tools/LayraBareWindow_artefacts/RelWithDebInfo/layra-bare-window"
export LAYRA_SETTINGS_DIR=$(mktemp -d)

Xvfb :78 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
export DISPLAY=:78
trap 'kill $XPID 2>/dev/null; rm -rf "$LAYRA_SETTINGS_DIR"' EXIT
sleep 1

measure() {
    local program="$1" name="$2"
    local start end pid w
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
    local rss
    rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
    kill $pid; wait $pid 2>/dev/null || true
    echo "$(echo "$end - $start" | bc) $rss"
}

for which in editor bare; do
    for i in $(seq 1 "$RUNS"); do
        if [ $which = editor ]; then measure "$APP" "Zantor M"; else measure "$BARE" "Bare Window"; fi
    done | sort -n | awk -v w=$which '{t[NR]=$1; r[NR]=$2} END {m=int((NR+1)/2); printf "%s: median start-up %.3f s, resident %d KiB\n", w, t[m], r[m]}'
done
