#!/usr/bin/env bash
# The firmware wizard under a stacking window manager (openbox): each dialog belongs to
# the window it was opened from, so a click on the wizard while its port chooser is open
# leaves the chooser on top, and the chooser still takes its clicks and keys.
source "$(dirname "$0")/lib.sh"

export LAYRA_VIRTUAL_UNIT="$WORK/unit"

start_x
start_wm
start_app
WIN=$(wait_window "Zantor M" 250 1000x576) || fail "no editor window of 1000x576"
focus "$WIN"

click_at "$WIN" firmware
BOX=$(wait_window "Firmware Upgrader about to start" 50) || fail "no warning"
[ "$(xprop -id "$BOX" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$WIN")" ] || fail "the warning box does not belong to the editor"
focus "$BOX"; xdotool key Return
wait_wizard || fail "no wizard of $WIZARD_SIZE ($(window_list "Firmware Upgrade"))"
[ "$(xprop -id "$WIZ" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$WIN")" ] || fail "the wizard does not belong to the editor"
note "wizard open, transient for the editor"

click_step 0
DLG=$(wait_chooser "Choose Your Orvex Device") || fail "no port chooser of $CHOOSER_SIZE showing its list"
[ "$(xprop -id "$DLG" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$WIZ")" ] || fail "the chooser does not belong to the wizard"
note "chooser open, transient for the wizard"

# Clicks on the wizard (its Connect button and its free space) and on the editor while
# the chooser is open: the chooser stays the topmost window each time (looked at for half a
# second after each click, the time the window manager and the program take to restack).
top_is_chooser() { [ "$(stacking_order | tail -n 1)" = "$DLG" ]; }
for target in "$WIZ:step0" "$WIZ:wizard_free" "$WIN:editor_free"; do
    IFS=: read -r w place <<<"$target"
    click_at "$w" "$place"
    for _ in 1 2 3 4 5; do
        sleep 0.1
        top_is_chooser || fail "a click on window $w put the chooser under it (stacking: $(stacking_order | tr '\n' ' '))"
    done
done
order=$(stacking_order | tr '\n' ' ')
note "after the clicks, bottom to top: $order (editor $WIN, wizard $WIZ, chooser $DLG)"
[[ "$order" == *"$WIN"*"$WIZ"*"$DLG"* ]] || fail "not editor, wizard, chooser from bottom to top: $order"

# The chooser still answers: OK in its bottom strip.
click_at "$DLG" chooser_ok
wait_gone "Choose Your Orvex Device" 50 || fail "the chooser did not take its click"
wait_name "$WIZ" "Firmware Upgrade: Zantor M+" || fail "Connect did not identify the unit ($(xdotool getwindowname "$WIZ"))"
note "chooser answered: $(xdotool getwindowname "$WIZ")"

if [ -n "${LAYRA_E2E_SHOT:-}" ]; then
    click_step 0
    DLG=$(wait_chooser "Choose Your Orvex Device") || fail "no port chooser"
    click_at "$WIZ" wizard_free
    wait_still "$WIZ" shot-wizard
    import -window root "$LAYRA_E2E_SHOT"
    click_at "$DLG" chooser_ok
    wait_gone "Choose Your Orvex Device" 50 || true
fi

focus "$WIZ"; xdotool key Escape
wait_window_destroyed "$WIZ" 100 || fail "the wizard did not close"
focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
