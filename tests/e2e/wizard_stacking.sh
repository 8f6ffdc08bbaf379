#!/usr/bin/env bash
# The firmware wizard under a stacking window manager (openbox): each dialog belongs to
# the window it was opened from, so a click on the wizard while its port chooser is open
# leaves the chooser on top, and the chooser still takes its clicks and keys.
source "$(dirname "$0")/lib.sh"

export LAYRA_VIRTUAL_UNIT="$WORK/unit"

start_x
start_wm
start_app
WIN=$(wait_window "Zantor M" 150) || fail "no editor window"
focus "$WIN"

xdotool mousemove --window "$WIN" 94 557 click 1
BOX=$(wait_window "Firmware Upgrader about to start" 50) || fail "no warning"
[ "$(xprop -id "$BOX" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$WIN")" ] || fail "the warning box does not belong to the editor"
focus "$BOX"; xdotool key Return
WIZ=$(wait_window "^Firmware Upgrade$" 50) || fail "no wizard"
[ "$(xprop -id "$WIZ" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$WIN")" ] || fail "the wizard does not belong to the editor"
note "wizard open, transient for the editor"

step_button() { xdotool mousemove --window "$WIZ" $((17 + 96 * $1 + 45)) 102 click 1; }

step_button 0
DLG=$(wait_window "Choose Your Orvex Device" 100) || fail "no port chooser"
[ "$(xprop -id "$DLG" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$WIZ")" ] || fail "the chooser does not belong to the wizard"
note "chooser open, transient for the wizard"

# Clicks on the wizard (its Connect button and its free space) and on the editor while
# the chooser is open: the chooser stays the topmost window each time.
top_is_chooser() { [ "$(stacking_order | tail -n 1)" = "$DLG" ]; }
for target in "$WIZ:$((17 + 45)):102" "$WIZ:200:300" "$WIN:500:300"; do
    IFS=: read -r w x y <<<"$target"
    xdotool mousemove --window "$w" "$x" "$y" click 1
    sleep 0.5
    top_is_chooser || fail "a click on window $w put the chooser under it (stacking: $(stacking_order | tr '\n' ' '))"
done
order=$(stacking_order | tr '\n' ' ')
note "after the clicks, bottom to top: $order (editor $WIN, wizard $WIZ, chooser $DLG)"
[[ "$order" == *"$WIN"*"$WIZ"*"$DLG"* ]] || fail "not editor, wizard, chooser from bottom to top: $order"

# The chooser still answers: OK in its bottom strip.
h=$(window_size "$DLG" | cut -dx -f2)
xdotool mousemove --window "$DLG" 141 $((h - 21)) click 1
wait_gone "Choose Your Orvex Device" 50 || fail "the chooser did not take its click"
wait_name "$WIZ" "Firmware Upgrade: Zantor M+" || fail "Connect did not identify the unit ($(xdotool getwindowname "$WIZ"))"
note "chooser answered: $(xdotool getwindowname "$WIZ")"

if [ -n "${LAYRA_E2E_SHOT:-}" ]; then
    step_button 0
    DLG=$(wait_window "Choose Your Orvex Device" 100) || fail "no port chooser"
    xdotool mousemove --window "$WIZ" 200 300 click 1
    sleep 0.5
    import -window root "$LAYRA_E2E_SHOT"
    xdotool mousemove --window "$DLG" 141 $((h - 21)) click 1
    wait_gone "Choose Your Orvex Device" 50 || true
fi

focus "$WIZ"; xdotool key Escape
wait_window_closed "$WIZ" 100 || fail "the wizard did not close"
focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
