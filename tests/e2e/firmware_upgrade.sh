#!/usr/bin/env bash
# The real editor with the virtual unit and a local firmware server: the wizard goes
# through all five steps in server mode, then again with a local file (M key); the
# unit's firmware-N.bin equals the file each time.
source "$(dirname "$0")/lib.sh"

export LAYRA_VIRTUAL_UNIT="$WORK/unit"
mkdir -p "$WORK/www"
head -c 4096 /dev/urandom > "$WORK/www/zantor_m+_v2.0.bin"
cat > "$WORK/www/firmware.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<firmwares>
  <firmware pid="161" name="Zantor X+" version="1.0" fw="zantor_x+_v1.0.bin"/>
  <firmware pid="156" name="Zantor M+" version="2.0" fw="zantor_m+_v2.0.bin"/>
</firmwares>
XML
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$WORK/www" >"$WORK/http.log" 2>&1 &
APP_PIDS+=("$!")
export ORVEX_FIRMWARE_SERVER="http://127.0.0.1:$PORT/"
for _ in $(seq 1 50); do python3 -c "import urllib.request,sys; urllib.request.urlopen(sys.argv[1], timeout=1)" "$ORVEX_FIRMWARE_SERVER" 2>/dev/null && break; sleep 0.1; done

head -c 3000 /dev/urandom > "$WORK/Zantor_M+_V2.1.BIN"

start_x
start_app
WIN=$(wait_window "Zantor M" 150 1000x576) || fail "no editor window of 1000x576"
focus "$WIN"

# The download has finished once the server has sent the file and the editor's private
# temporary folder is empty again.
wait_download() {
    for _ in $(seq 1 100); do
        grep -q "GET /$1 " "$WORK/http.log" 2>/dev/null && [ -z "$(ls -A "$TMPDIR")" ] && return 0
        sleep 0.1
    done
    fail "the download of $1 did not finish"
}

run_wizard() {
    local manual="$1"
    focus "$WIN"
    click_at "$WIN" firmware
    local box
    box=$(wait_window "Firmware Upgrader about to start" 50) || fail "no warning"
    focus "$box"; xdotool key Return
    wait_wizard || fail "no wizard of $WIZARD_SIZE ($(window_list "Firmware Upgrade"))"
    note "wizard open"

    click_step 0
    choose_ok "Choose Your Orvex Device"
    wait_name "$WIZ" "Firmware Upgrade: Zantor M+" || fail "Connect did not identify the unit ($(xdotool getwindowname "$WIZ"))"
    note "connected: $(xdotool getwindowname "$WIZ")"

    click_step 1
    wait_file_text "$LAYRA_VIRTUAL_UNIT/state" upgrade 50 || fail "Erase did not restart the unit into its upgrade mode"
    # Erase waits a moment for the unit to restart; Activate takes clicks after that.
    click_step 2
    choose_ok "Choose Your Orvex Device"
    note "activated"

    if [ "$manual" = yes ]; then
        # Connect returns to server mode, so M comes just before the fourth step.
        focus "$WIZ"
        xdotool key m
        wait_name "$WIZ" "Firmware Upgrade [M]" || fail "M did not switch to manual mode ($(xdotool getwindowname "$WIZ"))"
    fi

    if [ "$manual" = yes ]; then
        click_step 3
        local fc
        fc=$(wait_window "Choose The Firmware File" 100) || fail "no file chooser"
        focus "$fc"
        # The toolkit's own chooser (no desktop dialog under Xvfb): the path typed into its
        # file box, once the box shows it, is opened.
        local size fw fh
        size=$(window_size "$fc"); fw=${size%x*}; fh=${size#*x}
        wait_still "$fc" file-chooser || fail "the file chooser did not settle"
        xdotool mousemove --window "$fc" $((fw / 2)) $((fh - 64)) click 1
        xdotool key ctrl+a
        xdotool type --delay 5 "$WORK/Zantor_M+_V2.1.BIN"
        wait_changed "$fc" file-chooser file-typed "$((fw - 40))x20+20+$((fh - 74))" 100 >/dev/null || fail "the file box does not show the path typed"
        xdotool mousemove --window "$fc" $((fw - 56)) $((fh - 24)) click 1   # "Open"
        wait_gone "Choose The Firmware File" 50 || fail "the file chooser stayed open"
    else
        click_step 3
        choose_ok "Firmware Version"
        wait_download "zantor_m+_v2.0.bin"
    fi
    note "firmware loaded"

    click_step 4
    local done
    done=$(wait_window "Firmware Upgrade Success" 300) || fail "no success box"
    note "'$(xdotool getwindowname "$done")'"
    focus "$done"; xdotool key Return
    wait_gone "Firmware Upgrade Success" 50 || fail "the success box stayed open"
    wait_file_text "$LAYRA_VIRTUAL_UNIT/state" normal 50 || fail "the unit did not restart into its normal mode"
    # Escape closes the wizard once its running step has finished.
    focus "$WIZ"; xdotool key Escape
    wait_window_destroyed "$WIZ" 100 || fail "the wizard did not close"
}

run_wizard no
cmp "$LAYRA_VIRTUAL_UNIT/firmware-1.bin" "$WORK/www/zantor_m+_v2.0.bin" || fail "firmware-1.bin differs from the served file"
note "firmware-1.bin equals the served file"

run_wizard yes
python3 - "$LAYRA_VIRTUAL_UNIT/firmware-2.bin" "$WORK/Zantor_M+_V2.1.BIN" <<'PY' || fail "firmware-2.bin differs from the local file"
import sys
got = open(sys.argv[1], 'rb').read(); want = open(sys.argv[2], 'rb').read()
assert got[:len(want)] == want and set(got[len(want):]) <= {0} and len(got) % 512 == 0, (len(got), len(want))
PY
note "firmware-2.bin holds the local file (padded to whole blocks)"

focus "$WIN"
xdotool key Escape
wait_exit "$APP_PID" 100 || fail "Escape did not end the editor"
