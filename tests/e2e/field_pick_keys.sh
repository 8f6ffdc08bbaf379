#!/usr/bin/env bash
# A message picked with the mouse in a field's list gives the arrow keys back to the picture,
# also when the keyboard had been used before (the window gets its focus back from the list
# only after the pick): Right moves the selection and leaves the picked message alone.
source "$(dirname "$0")/lib.sh"
command -v import >/dev/null && command -v compare >/dev/null || { echo "imagemagick is needed"; exit 1; }
command -v openbox >/dev/null || { echo "openbox is needed"; exit 1; }

STATE="$XDG_STATE_HOME/zantor-layra/state.xml"
MIXER=786x400+0+64

start_x
start_wm

start_app --defaults
WIN=$(wait_window "Zantor M" 250 1000x576) || fail "no editor window of 1000x576"
focus "$WIN"
# The message knob 3 sends in User Define (MCP), as the kept file holds it.
knob3() { sed -n '/<map mode="usrdef-mcp"/,/<\/map>/p' "$STATE" 2>/dev/null | tr '\n' ' ' \
          | grep -o '<control id="67"[^>]*' | grep -o ' value="[0-9]*"' | head -n1; }

# User Define (MCP), the fourth entry of the mode list opened with the mouse.
open_list "$WIN" mode_list >/dev/null || fail "the mode list did not open"
xdotool key Down Down Down Return
wait_menu_gone || fail "the mode list stayed open"
wait_kept mode usrdef-mcp || fail "the mode picked was not kept (mode '$(kept_state mode)')"
DEFAULT=$(knob3)
point_at "$WIN" rest
xdotool key Tab                                                   # the keyboard in use
click_at "$WIN" knob3
open_list "$WIN" message_field >/dev/null || fail "the Message list did not open"
click_at "$WIN" message_entry                                     # the message under the current one, with the mouse
wait_menu_gone || fail "the Message list stayed open after the pick"
point_at "$WIN" rest

# The pick reaches knob 3 (the editor keeps it within 2 s).
PICKED=
for _ in $(seq 1 60); do
    PICKED=$(knob3)
    [ -n "$PICKED" ] && [ "$PICKED" != "$DEFAULT" ] && break
    sleep 0.1
done
[ -n "$PICKED" ] && [ "$PICKED" != "$DEFAULT" ] || fail "the pick did not reach knob 3 ($PICKED, as its default$DEFAULT)"

# The window has its focus back; the picture is still once the list has gone.
wait_focus "$WIN" || fail "the editor did not get its focus back after the pick"
wait_still "$WIN" picked || fail "the editor's picture did not settle after the pick"

xdotool key Right
MOVED=$(wait_changed "$WIN" picked right "$MIXER" 50) || fail "Right after the pick moved no selection in the picture ($MOVED pixels)"

# Whatever Right did is in the kept file once the editor has ended.
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
[ "$(knob3)" = "$PICKED" ] || fail "Right after the pick changed knob 3's message ($PICKED ->$(knob3))"
note "Right after a mouse pick in the Message list moved the selection ($MOVED pixels); knob 3 kept$PICKED"
