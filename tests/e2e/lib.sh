# Helpers for the end-to-end scripts: a private X server, the real program, xdotool.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

: "${LAYRA_APP:?the program to test}"
WORK=$(mktemp -d /tmp/layra-e2e.XXXXXX)

# In a sanitizer build the program's own code is checked for leaks by the test suite;
# the toolkit loads and unloads the X11 libraries at run time, whose allocations the
# leak checker can then no longer name. Address and undefined-behaviour checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Every run has its own settings, runtime (instance lock and hand-over) and temporary
# folders, so an editor the developer has open can neither make it fail nor pass.
export LAYRA_SETTINGS_DIR="$WORK/settings"
export LAYRA_RUNTIME_DIR="$WORK/runtime"
export XDG_STATE_HOME="$WORK/state"
export TMPDIR="$WORK/tmp"
mkdir -p "$TMPDIR"
unset XDG_RUNTIME_DIR
APP_PIDS=()
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

cleanup() {
    for pid in "${APP_PIDS[@]:-}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
    stop_x
    rm -rf "$WORK"
}
trap cleanup EXIT

# A stacking window manager on the private display (openbox): it decorates, stacks and
# focuses windows as a desktop does; returns once it manages the screen.
start_wm() {
    local attempt pid
    mkdir -p "$WORK/config"
    for attempt in 1 2 3; do
        XDG_CONFIG_HOME="$WORK/config" openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
        pid=$!
        APP_PIDS+=("$pid")
        for _ in $(seq 1 300); do
            case "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" in
                *"window id"*) return 0 ;;
            esac
            # If it ends instead (it did once when the display it met was resetting), it is
            # started again.
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        { echo "openbox (attempt $attempt):"; cat "$WORK/openbox.log"; } >&2
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    fail "openbox did not start"
}

# The managed windows from bottom to top, as the window manager stacks them (decimal ids).
stacking_order() {
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g' | xargs -n1 printf '%d\n'
}

start_app() {
    "$LAYRA_APP" "$@" >>"$WORK/app.log" 2>&1 &
    APP_PID=$!
    APP_PIDS+=("$APP_PID")
}

# "Connect" in the bottom row opens the port chooser; its own "Connect" button, in the
# 30-pixel strip along the chooser's bottom, takes the port selected: the first and only
# one the virtual unit offers.
connect_first_port() {
    local win="$1" dlg height
    focus "$win"
    xdotool mousemove --window "$win" 372 557 click 1
    dlg=$(wait_window "Select your device" 100) || fail "no port chooser"
    note "port chooser open"
    height=$(window_size "$dlg" | cut -dx -f2)
    xdotool mousemove --window "$dlg" 160 $((height - 15)) click 1
    wait_gone "Select your device" 50 || fail "the port chooser stayed open"
}

# "Send Data" in the bottom row: the result box appears (its id in BOX) and the first
# transfer the virtual unit in UNIT_FOLDER recorded equals the GOLDEN bytes.
send_data_to_unit() {
    local win="$1" unit="$2" golden="$3"
    focus "$win"
    xdotool mousemove --window "$win" 478 557 click 1
    BOX=$(wait_window "Send Mapping" 100) || fail "no result box"
    note "result box '$(xdotool getwindowname "$BOX")' shown"
    [ -f "$unit/transfer-1.bin" ] || fail "the unit recorded no transfer"
    cmp "$unit/transfer-1.bin" "$golden" || fail "the transfer differs from the golden bytes"
    note "transfer-1.bin equals $(basename "$golden") ($(stat -c %s "$golden") bytes)"
}

# Answers a message box with the mouse: its one button is centred at its bottom. Under
# Wine on a bare X server taking the box down takes seconds (destroying the toolkit's
# drop-shadow windows around it: about ten here, more on a busy machine), and a second
# click in that time lands on whatever is under the box once it has gone. So one click,
# then a long wait until the box's window no longer exists; only a box still open after
# that is clicked again. Returns 1 if it is still there after three clicks.
click_box_button() {
    local name="$1" box size under
    for attempt in 1 2 3; do
        box=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)
        [ -n "$box" ] || return 0
        [ "$attempt" = 1 ] || xdotool windowraise "$box" 2>/dev/null || true
        size=$(window_size "$box")
        xdotool mousemove --window "$box" $(( ${size%x*} / 2 )) $(( ${size#*x} - 38 ))
        sleep 0.2
        under=$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')
        xdotool click 1
        for _ in $(seq 1 600); do xwininfo -id "$box" >/dev/null 2>&1 || return 0; sleep 0.1; done
        note "click $attempt on box $box ($size): still open after 60 s, the pointer was over window $under"
    done
    return 1
}

# Escape in the window, the editor with that pid ends, and the mode it held at the end
# (from the settings file it wrote on the way out) is printed.
quit_and_print_mode() {
    focus "$1"
    xdotool key Escape
    wait_exit "$2" 100 || fail "Escape did not end the editor"
    settings_current_mode "$LAYRA_SETTINGS_DIR/ZantorPlus.conf"
}

# The mode the editor held when it wrote its settings file on the way out.
settings_current_mode() {
    settings_modes "$1" | python3 -c 'import sys, xml.etree.ElementTree as ET; print(ET.fromstring(sys.stdin.read()).get("current"))'
}

window_size() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

# Waits for a window whose name matches to be shown and laid out (its size has settled
# past the toolkit's first 1x1), prints its id. TRIES are tenths of a second.
wait_window() {
    local name="$1" tries="${2:-100}" w="" last="" size
    for _ in $(seq 1 "$tries"); do
        [ -n "$w" ] || w=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)
        if [ -n "$w" ]; then
            size=$(window_size "$w")
            if [ -n "$size" ] && [ "$size" != "1x1" ] && [ "$size" = "$last" ]; then echo "$w"; return 0; fi
            last=$size
        fi
        sleep 0.1
    done
    return 1
}

# Waits until no window whose name matches is shown.
wait_gone() {
    for _ in $(seq 1 "${2:-100}"); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done
    return 1
}

# Waits until the window with that id is no longer shown (closed or unmapped).
wait_window_closed() {
    for _ in $(seq 1 "${2:-100}"); do
        xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable" || return 0
        sleep 0.1
    done
    return 1
}

# Waits until a file holds the text.
wait_file_text() {
    local file="$1" text="$2" tries="${3:-100}"
    for _ in $(seq 1 "$tries"); do [ "$(cat "$file" 2>/dev/null)" = "$text" ] && return 0; sleep 0.1; done
    return 1
}

# Waits until a window has the name.
wait_name() {
    local win="$1" want="$2" tries="${3:-50}"
    for _ in $(seq 1 "$tries"); do [ "$(xdotool getwindowname "$win" 2>/dev/null)" = "$want" ] && return 0; sleep 0.1; done
    return 1
}

wait_size() {
    local win="$1" want="$2"
    for _ in $(seq 1 50); do
        [ "$(window_size "$win")" = "$want" ] && return 0
        sleep 0.1
    done
    fail "window is $(window_size "$win"), expected $want"
}

# Gives a window the keyboard focus and waits until the server has done it; keys sent
# afterwards reach that window.
focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    for _ in $(seq 1 50); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
    fail "window $1 did not take the focus"
}

# Waits until a process has ended, up to N tenths of a second.
wait_exit() {
    local pid="$1" tries="${2:-100}"
    for _ in $(seq 1 "$tries"); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

# Prints the "modes" XML held by a settings file (compressed binary properties).
settings_modes() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'CPRP', data[:4]  # compressed properties
raw = zlib.decompress(data[4:])
count = struct.unpack('<i', raw[:4])[0]
pos = 4
def text():
    global pos
    end = raw.index(b'\0', pos)
    s = raw[pos:end].decode('utf-8'); pos = end + 1
    return s
values = {}
for _ in range(count):
    k = text(); values[k] = text()
print(values['modes'])
PY
}

# --- Lists, drops and scaled desktops ---

# The editor's lists and menus open inside its window: one shows as what it covers. A shot
# of the window at rest (the pointer parked where it raises no tooltip) is compared with
# the window now.
shot_window() { import -window "$1" "$WORK/$2.png" 2>/dev/null; }
pixels_changed() { compare -metric AE -fuzz 2% "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | awk '{ printf "%d\n", $1 }' || true; }

# Takes the shot NAME of the window once its picture holds still (two shots in a row alike):
# a window just shown may still be drawing.
shot_still() {
    local win="$1" name="$2" i
    shot_window "$win" "$name"
    for i in $(seq 1 50); do
        cp "$WORK/$name.png" "$WORK/still-before.png"
        sleep 0.1
        shot_window "$win" "$name"
        [ "$(pixels_changed still-before "$name")" = 0 ] && return 0
    done
    fail "the window did not hold still"
}

# Waits until the window WIN shows a list (at least MIN pixels changed from the shot REST),
# then makes sure it still shows it a moment later, as the user sees it (a list that closes
# itself goes within milliseconds). Returns 1 if none came, 2 if it closed by itself.
wait_list_stays() {
    local win="$1" rest="$2" min="$3" seen=""
    for _ in $(seq 1 50); do
        shot_window "$win" list-now
        [ "$(pixels_changed "$rest" list-now)" -ge "$min" ] && { seen=1; break; }
        sleep 0.05
    done
    [ -n "$seen" ] || return 1
    for _ in $(seq 1 4); do
        sleep 0.1
        shot_window "$win" list-now
        [ "$(pixels_changed "$rest" list-now)" -ge "$min" ] || return 2
    done
    return 0
}

# Waits until the window shows no list over the shot REST.
wait_no_list() {
    local win="$1" rest="$2" min="$3"
    for _ in $(seq 1 50); do
        shot_window "$win" list-now
        [ "$(pixels_changed "$rest" list-now)" -lt "$min" ] && return 0
        sleep 0.05
    done
    return 1
}

# A desktop scaled by SCALE, as its settings daemon serves it (start before the window
# manager, which publishes the work area the toolkit needs for it).
serve_scale() {
    printf 'Gdk/WindowScalingFactor %d\nXft/DPI %d\n' "$1" $((96 * 1024 * $1)) >"$WORK/xsettingsd.conf"
    xsettingsd -c "$WORK/xsettingsd.conf" >"$WORK/xsettingsd.log" 2>&1 &
    APP_PIDS+=("$!")
    for _ in $(seq 1 100); do xwininfo -root -children 2>/dev/null | grep -q '"xsettingsd"' && return 0; sleep 0.05; done
    fail "xsettingsd did not start"
}

# The XDND sender of tests/e2e/xdnd_drop.c, built into the run's folder; prints its path.
xdnd_dropper() {
    [ -x "$WORK/xdnd_drop" ] || cc -O1 -o "$WORK/xdnd_drop" "$(dirname "${BASH_SOURCE[0]}")/xdnd_drop.c" -lX11 \
        || fail "the XDND sender could not be built (cc and libx11-dev are needed)"
    echo "$WORK/xdnd_drop"
}
