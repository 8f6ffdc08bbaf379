#!/usr/bin/env bash
# The keyboard in the real editor under a stacking window manager (openbox): Tab goes all
# the way round the selectors, command buttons and the picture, and every selector and
# button shows its focus ring
# (each screenshot differs from the one at rest, in one small area of the bottom rows);
# after the mode is picked with the mouse, the arrow keys move the selection across the
# picture and leave the mode alone.
source "$(dirname "$0")/lib.sh"
command -v import >/dev/null && command -v compare >/dev/null || { echo "imagemagick is needed"; exit 1; }
command -v openbox >/dev/null || { echo "openbox is needed"; exit 1; }

start_x
start_wm
note "openbox manages $DISPLAY"

start_app
# Under openbox the window is first mapped small; on a busy machine it can take a while.
WIN=$(wait_window "Zantor M" 250 1000x576) || fail "no editor window of 1000x576"
focus "$WIN"
MIXER=786x400+0+64

# A selection to move later: mute of strip 1; the pointer then rests where it raises no
# tooltip and no hover, and the picture settles.
wait_still "$WIN" start || fail "the editor's picture did not settle"
click_at "$WIN" mute1
wait_changed "$WIN" start selected "$MIXER" 0 >/dev/null || fail "the click on mute 1 selected nothing"
point_at "$WIN" rest
wait_still "$WIN" rest || fail "the editor's picture did not settle"

# The bounding box (W H X Y) of what differs between two shots.
changed_box() {
    compare -fuzz 2% "$WORK/$1.png" "$WORK/$2.png" -compose src -highlight-color white -lowlight-color black "$WORK/diff.png" 2>/dev/null || true
    convert "$WORK/diff.png" -format "%@\n" info: | sed 's/[x+]/ /g'
}

# Tab from the panel: each stop shows a ring; back at the first stop the round is done.
STOPS=0
for i in $(seq 1 14); do
    xdotool key Tab
    # The ring is drawn when the editor gets to it: wait for the picture to change, then to
    # settle.
    prev=$([ "$i" -eq 1 ] && echo rest || echo "tab$((i - 1))")
    wait_changed "$WIN" "$prev" "tab$i" - 0 >/dev/null || fail "Tab $i changed nothing in the picture"
    wait_still "$WIN" "tab$i" || fail "Tab $i: the picture did not settle"
    n=$(changed rest "tab$i")
    if [ "$n" -eq 0 ]; then
        # The picture: no ring, the selection as it was.
        PICTURE=$i
        note "Tab $i: the picture, the selection as it was"
    else
        [ "$n" -gt 40 ] || fail "Tab $i: no focus ring to be seen ($n pixels differ from the rest)"
        read -r w h x y < <(changed_box rest "tab$i")
        [ "$y" -ge 455 ] && [ "$h" -le 40 ] && [ "$w" -le 220 ] \
            || fail "Tab $i: what changed ($w x $h at $x,$y) is no ring around one selector or button"
        note "Tab $i: ring at $x,$y ($w x $h), $n pixels"
    fi
    if [ "$i" -gt 1 ] && [ "$(changed tab1 "tab$i")" -eq 0 ]; then
        STOPS=$((i - 1))
        break
    fi
done
[ "$STOPS" -gt 0 ] || fail "Tab never came back to its first stop"
# Mackie: the mode selector, Firmware Upgrade, Learn, Monitor, Connect, Send Data, Load
# File, Save File (the protocol selector is disabled in a fixed mode), then the picture.
[ "$STOPS" -eq 9 ] || fail "Tab went round $STOPS stops, not 9"
[ "${PICTURE:-}" = 9 ] || fail "the picture was not the stop after Save File (it was stop ${PICTURE:-none})"
note "Tab went all the way round $STOPS stops, each button and selector with its ring, then the picture"

# A control clicked, then the mode picked from the list the mouse opened on the selector.
# The focus is on the mode selector now (Tab came round to it): a pick there with the mouse
# still gives the arrow keys back to the picture, however late the window gets its focus.
SELECTOR=140x22+168+481
open_list "$WIN" mode_list >/dev/null || fail "the mode list did not open"
# In the list opened with the mouse, the next entry: "2) Logic Pro".
xdotool key Down Return
wait_menu_gone || fail "the mode list stayed open"
point_at "$WIN" rest
wait_kept mode logic || fail "the pick in the mode list did not reach the editor (mode '$(kept_state mode)')"
wait_focus "$WIN" || fail "the editor did not get its focus back after the pick"
wait_still "$WIN" picked || fail "the editor's picture did not settle after the pick"

xdotool key Right
MIXER_CHANGED=$(wait_changed "$WIN" picked right "$MIXER" 50) || fail "Right after the pick moved no selection in the picture ($MIXER_CHANGED pixels)"
wait_still "$WIN" right || fail "the picture did not settle after Right"
SELECTOR_CHANGED=$(changed picked right "$SELECTOR")
[ "$SELECTOR_CHANGED" -eq 0 ] || fail "Right after the pick changed the mode selector ($SELECTOR_CHANGED pixels)"
note "Right after the pick moved the selection in the picture ($MIXER_CHANGED pixels), the mode selector stayed"
xdotool key Down

MODE=$(quit_and_print_mode "$WIN" "$APP_PID")
[ "$MODE" = "logic" ] || fail "the mode at the end is '$MODE', not the one picked (logic)"
note "the mode stayed as picked with the mouse: $MODE"
