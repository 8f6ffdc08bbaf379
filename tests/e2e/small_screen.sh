#!/usr/bin/env bash
# The editor on a scaled screen (scale 2, served by xsettingsd, a work area published):
# on a large screen at scale 2 (2000x1152), on one too small for that (1600x1000) at the
# largest whole scale that fits (1), and in both inside the screen, title bar included.
source "$(dirname "$0")/lib.sh"
command -v xsettingsd >/dev/null || { echo "xsettingsd is needed"; exit 1; }

# Waits until a window on the display holds the settings xsettingsd serves.
wait_xsettings() {
    local id
    for _ in $(seq 1 50); do
        for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
            xprop -id "$id" _XSETTINGS_SETTINGS 2>/dev/null | grep -q '=' && return 0
        done
        sleep 0.1
    done
    return 1
}

run_on() {
    local screen="$1" expected="$2" win geometry x y
    XVFB_SCREEN="${screen}x24" start_x
    local w=${screen%x*} h=${screen#*x}
    # xsettingsd stays connected first: the server would reset, dropping the work area,
    # when its last client leaves.
    printf 'Gdk/WindowScalingFactor 2\nXft/DPI %d\n' $((96 * 1024 * 2)) >"$WORK/xsettingsd.conf"
    xsettingsd -c "$WORK/xsettingsd.conf" >"$WORK/xsettingsd.log" 2>&1 &
    APP_PIDS+=("$!")
    # The editor reads the scale at its start: it starts once xsettingsd serves it.
    wait_xsettings || fail "$screen: xsettingsd serves no settings"
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $w, $h"

    start_app
    win=$(wait_window "Zantor M" 150) || fail "$screen: no editor window"
    wait_size "$win" "$expected"
    geometry=$(xwininfo -id "$win")
    x=$(echo "$geometry" | awk '/Absolute upper-left X:/ {print $4}')
    y=$(echo "$geometry" | awk '/Absolute upper-left Y:/ {print $4}')
    [ "$x" -ge 0 ] && [ "$y" -ge 24 ] || fail "$screen: the window lies at $x,$y, its title bar off the screen"
    [ $((x + ${expected%x*})) -le "$w" ] && [ $((y + ${expected#*x})) -le "$h" ] \
        || fail "$screen: the window ($expected at $x,$y) reaches past the screen"
    note "$screen at scale 2: the window is $expected at $x,$y"

    focus "$win"
    xdotool key Escape
    wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
    stop_x
    for pid in "${APP_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    APP_PIDS=()
    rm -f "$WORK/displayfd"
}

run_on 2560x1600 2000x1152
run_on 1600x1000 1000x576
