#!/usr/bin/env bash
# A message picked with the mouse in a field's list gives the arrow keys back to the picture,
# also when the keyboard had been used before (the window gets its focus back from the list
# only after the pick): Right moves the selection and leaves the picked message alone.
source "$(dirname "$0")/lib.sh"
command -v import >/dev/null && command -v compare >/dev/null || { echo "imagemagick is needed"; exit 1; }
command -v openbox >/dev/null || { echo "openbox is needed"; exit 1; }

start_x
start_wm

start_app --defaults
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
wait_size "$WIN" 1000x576
focus "$WIN"
shot() { import -window "$WIN" "$WORK/$1.png"; }
crop_changed() { compare -metric AE -fuzz 2% -crop "$3" "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | cut -d' ' -f1 || true; }
knob3() { sed -n '/<map mode="usrdef-mcp"/,/<\/map>/p' "$XDG_STATE_HOME/zantor-layra/state.xml" | tr '\n' ' ' \
          | grep -o '<control id="67"[^>]*' | grep -o ' value="[0-9]*"' | head -n1; }

xdotool mousemove --window "$WIN" 238 492 click 1; sleep 0.8      # the mode list
xdotool key Down Down Down Return; sleep 0.6                      # User Define
xdotool mousemove --window "$WIN" 990 470; sleep 0.4
xdotool key Tab; sleep 0.4                                        # the keyboard in use
xdotool mousemove --window "$WIN" 238 150 click 1; sleep 0.5      # knob 3
xdotool mousemove --window "$WIN" 416 528 click 1; sleep 0.8      # the Message list opens
xdotool mousemove --window "$WIN" 416 546 click 1; sleep 0.8      # the message under the current one, with the mouse
xdotool mousemove --window "$WIN" 990 470; sleep 2.5              # kept within 2 s
PICKED=$(knob3)
[ -n "$PICKED" ] && [ "$PICKED" != ' value="16"' ] || fail "the pick did not reach knob 3 ($PICKED)"
shot picked

xdotool key Right; sleep 2.5
shot right
MOVED=$(crop_changed picked right 786x400+0+64)
[ "$MOVED" -gt 50 ] || fail "Right after the pick moved no selection in the picture ($MOVED pixels)"
[ "$(knob3)" = "$PICKED" ] || fail "Right after the pick changed knob 3's message ($PICKED ->$(knob3))"
note "Right after a mouse pick in the Message list moved the selection ($MOVED pixels); knob 3 kept$PICKED"
