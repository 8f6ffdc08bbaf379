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
export LAYRA_SETTINGS_DIR="$WORK/settings"
APP_PIDS=()

cleanup() {
    for pid in "${APP_PIDS[@]:-}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

start_x() {
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
            XVFB_PID=$!
            export DISPLAY=":$n"
            for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
            kill "$XVFB_PID" 2>/dev/null || true
        fi
    done
    fail "no X server"
}

start_app() {
    "$LAYRA_APP" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    APP_PIDS+=("$APP_PID")
}

# Waits for a window whose name matches, prints its id.
wait_window() {
    local name="$1" tries="${2:-100}"
    for _ in $(seq 1 "$tries"); do
        local w
        w=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)
        if [ -n "$w" ]; then echo "$w"; return 0; fi
        sleep 0.1
    done
    return 1
}

window_size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

wait_size() {
    local win="$1" want="$2"
    for _ in $(seq 1 50); do
        [ "$(window_size "$win")" = "$want" ] && return 0
        sleep 0.1
    done
    fail "window is $(window_size "$win"), expected $want"
}

focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }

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
