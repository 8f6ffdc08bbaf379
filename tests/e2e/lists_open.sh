#!/usr/bin/env bash
# The selectors' lists in the real editor under a stacking window manager (openbox), at
# scale 1 and 2: a click on "Control Mode" opens its list and the list stays open, click
# after click (the first ones after a fresh start, after focus requests to the window that
# already has the focus, after a control was picked); Escape closes it, and an Escape just
# after a list opened never quits the editor, while one later does; the keys in an open
# list pick in it (Down and Return: "2) Logic Pro").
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

    for round in 1 2 3 4 5 6; do
        case $round in
            3) focus "$win" ;;                                       # a focus request to the focused window
            4) xdotool mousemove --window "$win" $((53 * s)) $((151 * s)) click 1 ;;   # a control picked first
            5) focus "$win"; focus "$win" ;;
        esac
        park
        shot_window "$win" "rest-$s-$round"
        xdotool mousemove --window "$win" $((238 * s)) $((492 * s)) click 1
        park
        rc=0
        wait_list_stays "$win" "rest-$s-$round" "$min" || rc=$?
        case $rc in
            1) fail "scale $s, click $round: the list did not open" ;;
            2) fail "scale $s, click $round: the list closed by itself as it opened" ;;
        esac
        [ "$round" = 1 ] && [ -n "${LAYRA_E2E_SHOTS:-}" ] && cp "$WORK/list-now.png" "$LAYRA_E2E_SHOTS/list-scale$s.png"
        # Escape closes the list, not the editor; a second one right after (the user could
        # not tell the list had gone) does not quit either.
        xdotool key Escape Escape
        wait_exit "$APP_PID" 5 && fail "scale $s, click $round: an Escape just after a list was open quit the editor"
        wait_no_list "$win" "rest-$s-$round" "$min" || fail "scale $s, click $round: Escape did not close the list"
        note "scale $s, click $round: the list opened and stayed; Escape closed it and did not quit"
    done

    # The keys in an open list pick in it.
    park
    shot_window "$win" "rest-$s-keys"
    xdotool mousemove --window "$win" $((238 * s)) $((492 * s)) click 1
    park
    wait_list_stays "$win" "rest-$s-keys" "$min" || fail "scale $s: the list did not stay open for the keys"
    xdotool key Down Return
    # The Escape that quits: once the list is a moment in the past.
    sleep 1.6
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
