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
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
connect_first_port "$WIN"

focus "$WIN"
xdotool mousemove --window "$WIN" 990 10
sleep 0.3
import -window "$WIN" "$WORK/off.png"
# L turns learn on, its button red; a key pressed while the window gets its focus back from
# the closing chooser can be lost on a busy machine: then it is pressed once more.
for attempt in 1 2; do
    xdotool key l
    for _ in $(seq 1 20); do
        sleep 0.2
        import -window "$WIN" "$WORK/before.png"
        LIT=$(compare -metric AE -fuzz 5% -crop 50x18+190+549 "$WORK/off.png" "$WORK/before.png" null: 2>&1 | cut -d' ' -f1 || true)
        [ "${LIT:-0}" -gt 100 ] && break 2
    done
    focus "$WIN"
done
[ "${LIT:-0}" -gt 100 ] || fail "L did not turn learn on (the Learn button did not change)"
sleep 0.3
import -window "$WIN" "$WORK/before.png"

# Mute of strip 1 pressed on the unit.
echo "90 10 7F" >"$LAYRA_VIRTUAL_UNIT/touch"
for _ in $(seq 1 50); do [ -e "$LAYRA_VIRTUAL_UNIT/touch" ] || break; sleep 0.1; done
[ ! -e "$LAYRA_VIRTUAL_UNIT/touch" ] || fail "the unit did not take the touch"
sleep 0.5
import -window "$WIN" "$WORK/after.png"
[ -n "${LAYRA_SHOT:-}" ] && cp "$WORK/after.png" "$LAYRA_SHOT"

# The strip 1 area changed (the control is highlighted), the control section did not.
STRIP=$(compare -metric AE -crop 100x400+0+64 "$WORK/before.png" "$WORK/after.png" null: 2>&1 || true)
SECTION=$(compare -metric AE -crop 200x400+790+64 "$WORK/before.png" "$WORK/after.png" null: 2>&1 || true)
[ "${STRIP%% *}" -gt 50 ] || fail "nothing was selected in strip 1 ($STRIP pixels changed)"
[ "${SECTION%% *}" -eq 0 ] || fail "the control section changed ($SECTION pixels)"
note "a touch on the unit selected strip 1's mute ($STRIP pixels of strip 1 changed)"

focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
