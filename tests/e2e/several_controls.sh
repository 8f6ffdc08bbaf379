#!/usr/bin/env bash
# Several controls at once in the real editor under a window manager, each edit sent to the
# virtual unit: Ctrl+click three mutes and pick a channel for all three; Fill Series on the
# eight faders (CC 1..8 on channel 1); strip 1 copied and pasted onto strips 2..8 with a
# step per strip; Ctrl+Z three times. Every recording equals the bytes layra-cli exports
# for the same edits (and the last one the defaults').
source "$(dirname "$0")/lib.sh"
command -v import >/dev/null && command -v compare >/dev/null || { echo "imagemagick is needed"; exit 1; }
command -v openbox >/dev/null || { echo "openbox is needed"; exit 1; }
: "${LAYRA_CLI:?layra-cli}"

export LAYRA_VIRTUAL_UNIT="$WORK/unit"
STATE="$XDG_STATE_HOME/zantor-layra/state.xml"
MIXER=786x400+0+64
FILL_SIZE=460x380
FILL_LIST=428x170+16+162
STEP_SIZE=340x130
# The top of the ring around the field that has the keys.
FILL_TYPE_RING=140x3+160+34
STEP_FIELD_RING=84x3+12+34

# What the unit must get, made by layra-cli from the defaults.
"$LAYRA_CLI" defaults usrdef-mcp -o "$WORK/defaults.layra"
"$LAYRA_CLI" set "$WORK/defaults.layra" "strip 1-3 mute" chan=3 -o "$WORK/one.layra"
"$LAYRA_CLI" set "$WORK/one.layra" faders type=cc value=1+1 chan=1 -o "$WORK/two.layra"
# Strip 1 (its mute on channel 3, its fader CC 1) onto strips 2..8 one number further per
# strip: the other parts land on their own defaults, the mutes on channel 3, fader n on CC n.
"$LAYRA_CLI" set "$WORK/two.layra" mutes chan=3 -o "$WORK/three.layra"
for n in defaults one two three; do
    "$LAYRA_CLI" export "$WORK/$n.layra" -o "$WORK/$n.syx"
done

# The User Define (MCP) map of the kept file: an attribute of a control.
kept_control() {
    python3 - "$STATE" "$1" "$2" <<'PY' 2>/dev/null || true
import sys, xml.etree.ElementTree as ET
for m in ET.parse(sys.argv[1]).getroot().iter("map"):
    if m.get("mode") == "usrdef-mcp":
        for c in m.iter("control"):
            if c.get("id") == sys.argv[2]:
                print(c.get(sys.argv[3]))
PY
}

wait_kept_control() {
    for _ in $(seq 1 60); do [ "$(kept_control "$1" "$2")" = "$3" ] && return 0; sleep 0.1; done
    return 1
}

# Send Data, the result box answered; the unit's N-th recording equals the bytes given.
SENT=0
send_and_compare() {
    local expected="$1" box
    SENT=$((SENT + 1))
    focus "$WIN"
    click_at "$WIN" send
    box=$(wait_window "Send Mapping" 100) || fail "no result box after Send Data $SENT"
    for _ in $(seq 1 100); do grep -qs "closing message: 9E 7F 7F" "$LAYRA_VIRTUAL_UNIT/transfer-$SENT.txt" && break; sleep 0.1; done
    grep -qs "closing message: 9E 7F 7F" "$LAYRA_VIRTUAL_UNIT/transfer-$SENT.txt" || fail "the unit recorded no whole transfer $SENT"
    cmp "$LAYRA_VIRTUAL_UNIT/transfer-$SENT.bin" "$WORK/$expected.syx" || fail "transfer $SENT differs from $expected.syx"
    note "transfer-$SENT.bin equals $expected.syx"
    focus "$box"
    xdotool key Return
    wait_window_destroyed "$box" 50 || fail "the result box stayed open"
    focus "$WIN"
}

drag() {
    local win="$1" from="${PLACE[$2]}" to="${PLACE[$3]}"
    xdotool mousemove --window "$win" ${from% *} ${from#* } mousedown 1
    xdotool mousemove --window "$win" $(( (${from% *} + ${to% *}) / 2 )) $(( (${from#* } + ${to#* }) / 2 ))
    xdotool mousemove --window "$win" ${to% *} ${to#* } mouseup 1
}

start_x
start_wm
start_app --defaults
WIN=$(wait_window "Zantor M" 250 1000x576) || fail "no editor window of 1000x576"
focus "$WIN"

# User Define (MCP), the fourth entry of the mode list.
open_list "$WIN" mode_list >/dev/null || fail "the mode list did not open"
xdotool key Down Down Down Return
wait_menu_gone || fail "the mode list stayed open"
wait_kept mode usrdef-mcp || fail "the mode picked was not kept (mode '$(kept_state mode)')"
connect_first_port "$WIN"

# 1. Ctrl+click three mutes; the channel list's third entry for all three.
point_at "$WIN" rest
wait_still "$WIN" before-mutes || fail "the picture did not hold still"
xdotool keydown ctrl
for m in mute1 mute2 mute3; do click_at "$WIN" "$m"; done
xdotool keyup ctrl
wait_changed "$WIN" before-mutes mutes "$MIXER" 200 >/dev/null || fail "the three mutes were not drawn selected"
open_list "$WIN" channel_field >/dev/null || fail "the Channel list did not open"
xdotool key Down Down Return
wait_menu_gone || fail "the Channel list stayed open"
for id in 17 18 19; do wait_kept_control "$id" chan 3 || fail "mute $((id - 16)) is on channel $(kept_control "$id" chan), not 3"; done
[ "$(kept_control 20 chan)" = 1 ] || fail "mute 4 changed too"
send_and_compare one

# 2. Fader 1, Shift+Right seven times: the eight faders; Fill Series with CC from 1 on
#    channel 1.
click_at "$WIN" fader1
point_at "$WIN" rest
wait_still "$WIN" fader1 || fail "the picture did not hold still"
xdotool key shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right
wait_changed "$WIN" fader1 faders "$MIXER" 200 >/dev/null || fail "the faders were not drawn selected"
wait_still "$WIN" faders || fail "the picture did not hold still"
xdotool key ctrl+f
DLG=$(wait_window "Fill Series" 100 "$FILL_SIZE") || fail "no Fill Series dialog of $FILL_SIZE ($(window_list "Fill Series"))"
wait_drawn "$DLG" "$FILL_LIST" 200 || fail "the Fill Series preview was not drawn"
# The keys are in the type list once its ring is drawn.
wait_drawn "$DLG" "$FILL_TYPE_RING" 100 || fail "the type list of Fill Series did not get the keys"
shot "$DLG" fill-notes
xdotool key Down Down                                              # the type list: Keep -> Note -> CC
wait_changed "$DLG" fill-notes fill-cc "$FILL_LIST" 50 >/dev/null || fail "the type CC did not reach the preview"
click_at "$DLG" fill_channel_on
wait_changed "$DLG" fill-cc fill-channel "$FILL_LIST" 50 >/dev/null || fail "the channel row did not reach the preview"
click_at "$DLG" fill_ok
wait_window_destroyed "$DLG" 50 || fail "the Fill Series dialog stayed open"
wait_kept_control 84 value 8 || fail "fader 8 is not CC 8 (value $(kept_control 84 value))"
send_and_compare two

# 3. A band over strip 1, Ctrl+C; a band over strips 2..8, Ctrl+Shift+V with a step of 1.
point_at "$WIN" rest
wait_still "$WIN" before-copy || fail "the picture did not hold still"
drag "$WIN" band_strip1 band_strip1_end
wait_changed "$WIN" before-copy strip1 "$MIXER" 200 >/dev/null || fail "the band over strip 1 selected nothing"
xdotool key ctrl+c
point_at "$WIN" rest
wait_still "$WIN" strip1 || fail "the picture did not hold still"
drag "$WIN" band_strips2_8 band_strips2_8_end
wait_changed "$WIN" strip1 strips "$MIXER" 2000 >/dev/null || fail "the band over strips 2..8 selected nothing"
xdotool key ctrl+shift+v
STEP=$(wait_window "Paste with a Step" 100 "$STEP_SIZE") || fail "no step question of $STEP_SIZE"
wait_drawn "$STEP" "$STEP_FIELD_RING" 60 || fail "the step field did not get the keys"
xdotool key Return                                                 # the step offered: 1
wait_window_destroyed "$STEP" 50 || fail "the step question stayed open"
wait_kept_control 24 chan 3 || fail "mute 8 did not get strip 1's channel (channel $(kept_control 24 chan))"
send_and_compare three

# 4. Ctrl+Z three times: the defaults.
xdotool key ctrl+z ctrl+z ctrl+z
wait_kept_control 17 chan 1 || fail "three undos did not take mute 1 back to channel 1"
wait_kept_control 84 type pitch || fail "three undos did not take fader 8 back to pitch bend"
send_and_compare defaults

xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
note "three mutes, Fill Series, copy and paste with a step and three undos reached the unit as layra-cli says"
