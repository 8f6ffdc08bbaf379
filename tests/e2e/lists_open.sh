#!/usr/bin/env bash
# The selectors' lists in the real editor under a stacking window manager (openbox), at
# scale 1 and 2: a click on "Control Mode" opens its list and the list stays open, click
# after click (the first ones after a fresh start, after focus requests to the window that
# already has the focus, after a control was picked, and while the window manager moves the
# window); Escape closes the list and not the editor; the keys in an open list pick in it
# (Down and Return: "2) Logic Pro"), and an Escape after that quits.
source "$(dirname "$0")/lib.sh"
command -v openbox >/dev/null || { echo "openbox is needed"; exit 1; }
command -v xsettingsd >/dev/null || { echo "xsettingsd is needed"; exit 1; }

run_at_scale() {
    local s="$1" win rc min
    if [ "$s" = 2 ]; then XVFB_SCREEN=2560x1600x24 start_x; serve_scale 2; else start_x; fi
    start_wm
    rm -rf "$XDG_STATE_HOME" "$LAYRA_SETTINGS_DIR"
    start_app
    win=$(wait_window "Zantor M" 150) || fail "scale $s: no editor window"
    for _ in $(seq 1 250); do [ "$(window_size "$win")" = "$((1000 * s))x$((576 * s))" ] && break; sleep 0.05; done
    wait_size "$win" "$((1000 * s))x$((576 * s))"
    # A list covers thousands of pixels; the focus ring the selector gets, a few hundred.
    min=$((4000 * s * s))
    park() { xdotool mousemove --window "$win" $((990 * s)) $((470 * s)); }

    for round in 1 2 3 4 5 6 7; do
        case $round in
            3) focus "$win" ;;                                       # a focus request to the focused window
            4) xdotool mousemove --window "$win" $((53 * s)) $((151 * s)) click 1 ;;   # a control picked first
            5) focus "$win"; focus "$win" ;;
        esac
        park
        shot_still "$win" "rest-$s-$round"
        xdotool mousemove --window "$win" $((238 * s)) $((492 * s)) click 1
        park
        rc=0
        wait_list_stays "$win" "rest-$s-$round" "$min" || rc=$?
        case $rc in
            1) fail "scale $s, click $round: the list did not open" ;;
            2) fail "scale $s, click $round: the list closed by itself as it opened" ;;
        esac
        [ "$round" = 1 ] && [ -n "${LAYRA_E2E_SHOTS:-}" ] && cp "$WORK/list-now.png" "$LAYRA_E2E_SHOTS/list-scale$s.png"
        if [ "$round" -ge 6 ]; then
            # The window manager moves the window (as it does while it places a new one,
            # or as a drag of its title bar does): the editor is told of a new place while
            # the list is open, and the list stays.
            moved_from=$(xwininfo -id "$win" | awk '/Absolute upper-left X:/ {print $4}')
            xdotool windowmove "$win" $((moved_from + 3 - 6 * (round - 6))) y
            for _ in $(seq 1 100); do [ "$(xwininfo -id "$win" | awk '/Absolute upper-left X:/ {print $4}')" != "$moved_from" ] && break; sleep 0.05; done
            [ "$(xwininfo -id "$win" | awk '/Absolute upper-left X:/ {print $4}')" != "$moved_from" ] || fail "scale $s: the window was not moved"
            rc=0
            wait_list_stays "$win" "rest-$s-$round" "$min" || rc=$?
            [ "$rc" = 0 ] || fail "scale $s, click $round: the list closed when the window was moved"
        fi
        # Escape closes the list, and only the list.
        xdotool key Escape
        wait_exit "$APP_PID" 5 && fail "scale $s, click $round: Escape in the list quit the editor"
        wait_no_list "$win" "rest-$s-$round" "$min" || fail "scale $s, click $round: Escape did not close the list"
        note "scale $s, click $round: the list opened and stayed$([ "$round" -ge 6 ] && echo ", also while the window moved"); Escape closed it"
    done

    # The keys in an open list pick in it.
    park
    shot_still "$win" "rest-$s-keys"
    xdotool mousemove --window "$win" $((238 * s)) $((492 * s)) click 1
    park
    wait_list_stays "$win" "rest-$s-keys" "$min" || fail "scale $s: the list did not stay open for the keys"
    xdotool key Down Return
    # The pick is kept a moment later; then Escape quits (the list was used, not gone by
    # itself).
    for _ in $(seq 1 100); do grep -q 'mode="logic"' "$XDG_STATE_HOME/zantor-layra/state.xml" 2>/dev/null && break; sleep 0.05; done
    focus "$win"
    xdotool key Escape
    wait_exit "$APP_PID" 100 || fail "scale $s: Escape did not end the editor"
    [ "$(settings_current_mode "$LAYRA_SETTINGS_DIR/ZantorPlus.conf")" = logic ] \
        || fail "scale $s: the mode picked in the list with the keys is not logic"
    note "scale $s: Down and Return picked logic in the list; a later Escape quit"

    for pid in "${APP_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    APP_PIDS=()
    stop_x
}

run_at_scale 1
run_at_scale 2
