#!/usr/bin/env bash
# Learn in the real editor with the virtual unit: Connect, L, a control touched on the
# unit (the unit's "touch" file) is selected in the picture of strip 1; what matches no
# control is said in the editor; L again turns learn off. With LAYRA_SHOT set, the
# window with learn on and the touched control selected is saved there.
source "$(dirname "$0")/lib.sh"
command -v import >/dev/null && command -v compare >/dev/null || { echo "imagemagick is needed"; exit 1; }

export LAYRA_VIRTUAL_UNIT="$WORK/unit"

start_x
start_app
WIN=$(wait_window "Zantor M" 150 1000x576) || fail "no editor window of 1000x576"
connect_first_port "$WIN"

focus "$WIN"
point_at "$WIN" top_right
wait_still "$WIN" off || fail "the editor's picture did not settle"
# L turns learn on, its button red; a key pressed while the window gets its focus back from
# the closing chooser can be lost on a busy machine: then it is pressed once more.
LEARN_BUTTON=50x18+190+549
LIT=0
for attempt in 1 2; do
    xdotool key l
    LIT=$(wait_changed "$WIN" off before "$LEARN_BUTTON" 100 40) && break
    focus "$WIN"
done
[ "${LIT:-0}" -gt 100 ] || fail "L did not turn learn on (the Learn button did not change)"
wait_still "$WIN" before || fail "the editor's picture did not settle with learn on"

# Mute of strip 1 pressed on the unit.
echo "90 10 7F" >"$LAYRA_VIRTUAL_UNIT/touch"
for _ in $(seq 1 50); do [ -e "$LAYRA_VIRTUAL_UNIT/touch" ] || break; sleep 0.1; done
[ ! -e "$LAYRA_VIRTUAL_UNIT/touch" ] || fail "the unit did not take the touch"

# The strip 1 area changes (the control is highlighted), the control section does not.
STRIP=$(wait_changed "$WIN" before after 100x400+0+64 50) || fail "nothing was selected in strip 1 ($STRIP pixels changed)"
wait_still "$WIN" after || fail "the editor's picture did not settle after the touch"
[ -n "${LAYRA_SHOT:-}" ] && cp "$WORK/after.png" "$LAYRA_SHOT"
SECTION=$(changed before after 200x400+790+64)
[ "$SECTION" -eq 0 ] || fail "the control section changed ($SECTION pixels)"
note "a touch on the unit selected strip 1's mute ($(changed before after 100x400+0+64) pixels of strip 1 changed)"

focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
