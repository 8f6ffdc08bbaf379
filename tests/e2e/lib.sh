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
                *"window id"*) WM_RUNNING=1; return 0 ;;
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

# Waits until the window manager has taken the window over: framed (its frame's extents
# published) and listed among the windows it manages. Until then it reparents, moves and
# maps the window again, and the toolkit takes the configure events that brings as the
# title bar being dragged: it closes an open list.
wait_managed() {
    local id
    id=$(printf '0x%x' "$1")
    for _ in $(seq 1 "${2:-100}"); do
        xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qiw "$id" \
            && xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && return 0
        sleep 0.1
    done
    return 1
}

# The managed windows from bottom to top, as the window manager stacks them (decimal ids).
stacking_order() {
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g' | xargs -n1 printf '%d\n'
}

start_app() {
    # The window of an editor that has ended can outlive it by a moment (until the X
    # server has seen it go): gone before the next start, so it is not taken for the new.
    local w pid
    for w in $(xdotool search --name "Zantor M" 2>/dev/null || true); do
        pid=$(xdotool getwindowpid "$w" 2>/dev/null) || continue
        kill -0 "$pid" 2>/dev/null || wait_window_destroyed "$w" 50 || true
    done
    "$LAYRA_APP" "$@" >>"$WORK/app.log" 2>&1 &
    APP_PID=$!
    APP_PIDS+=("$APP_PID")
}

# The places the scripts point at (tests/e2e/places.txt, checked by the test suite against
# the laid-out windows): PLACE[name] is "X Y" in the window's pixels.
declare -A PLACE=()
while read -r name _ x y _; do
    case "$name" in ''|'#'*) continue ;; esac
    PLACE[$name]="$x $y"
done <"$(dirname "${BASH_SOURCE[0]}")/places.txt"

# Moves the pointer to a named place of a window; click_at clicks there too.
point_at() {
    local place=${PLACE[$2]:-}
    [ -n "$place" ] || fail "no place named '$2' in places.txt"
    xdotool mousemove --window "$1" ${place% *} ${place#* }
}
click_at() { point_at "$1" "$2"; xdotool click 1; }

# The editor's port chooser and the wizard's choosers are 300 x 200 from the moment they
# are shown; their list runs across the middle.
CHOOSER_SIZE=300x200
CHOOSER_LIST=180x16+14+80

# Waits until a chooser is shown at its size with its list drawn (a name in it), prints its
# id. The list is filled before the chooser is shown: drawn, it also says the program has
# got to the chooser's window.
wait_chooser() {
    local name="$1" dlg
    dlg=$(wait_window "$name" 100 "$CHOOSER_SIZE") || return 1
    wait_drawn "$dlg" "$CHOOSER_LIST" 30 50 || return 1
    echo "$dlg"
}

# "Connect" in the bottom row opens the port chooser; once it is ready, its own "Connect"
# takes the port shown (the first and only one the virtual unit offers) and closes it. The
# port is taken before the chooser goes, so whatever comes next finds it.
connect_first_port() {
    local win="$1" dlg
    focus "$win"
    click_at "$win" connect
    dlg=$(wait_chooser "Select your device") || fail "no port chooser of $CHOOSER_SIZE showing a port ($(window_list "Select your device"))"
    note "port chooser open"
    click_at "$dlg" chooser_connect
    wait_gone "Select your device" 50 || fail "the port chooser stayed open"
}

# "Send Data" in the bottom row: the result box appears (its id in BOX) and the first
# transfer the virtual unit in UNIT_FOLDER recorded, closed by its closing message, equals
# the GOLDEN bytes.
send_data_to_unit() {
    local win="$1" unit="$2" golden="$3"
    focus "$win"
    click_at "$win" send
    BOX=$(wait_window "Send Mapping" 100) || fail "no result box"
    note "result box '$(xdotool getwindowname "$BOX")' shown"
    for _ in $(seq 1 50); do grep -qs "closing message: 9E 7F 7F" "$unit/transfer-1.txt" && break; sleep 0.1; done
    [ -f "$unit/transfer-1.bin" ] || fail "the unit recorded no transfer"
    grep -qs "closing message: 9E 7F 7F" "$unit/transfer-1.txt" || fail "the recorded transfer has no closing message"
    cmp "$unit/transfer-1.bin" "$golden" || fail "the transfer differs from the golden bytes"
    note "transfer-1.bin equals $(basename "$golden") ($(stat -c %s "$golden") bytes)"
}

# The shown windows whose name matches, with their sizes (for a failure's message).
window_list() {
    local w
    for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do printf '%s %s; ' "$w" "$(window_size "$w")"; done
}

# Pictures of a window (its client area): shot WIN NAME saves $WORK/NAME.png.
shot() { import -window "$1" "$WORK/$2.png"; }

# Pixels that differ between two pictures, within a crop (WxH+X+Y) when one is given.
changed() {
    compare -metric AE -fuzz 2% ${3:+-crop "$3"} "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | cut -d' ' -f1 || true
}

# Waits (up to TRIES tenths of a second) until the picture of WIN differs from the picture
# REF in more than MIN pixels (within CROP, or all of it when CROP is "-"); the last picture
# is NAME. Prints the count; returns 1 when it did not change.
wait_changed() {
    local win="$1" ref="$2" name="$3" crop="$4" min="${5:-0}" tries="${6:-50}" n=0
    [ "$crop" = - ] && crop=
    for _ in $(seq 1 "$tries"); do
        shot "$win" "$name"
        n=$(changed "$ref" "$name" "$crop")
        [ "${n:-0}" -gt "$min" ] && { echo "$n"; return 0; }
        sleep 0.1
    done
    echo "${n:-0}"
    return 1
}

# Waits until the window's picture stays the same from one look to the next (what it was
# asked to draw is drawn, no hover or list is on its way); the picture is NAME.
wait_still() {
    local win="$1" name="$2" tries="${3:-50}"
    shot "$win" "$name"
    for _ in $(seq 1 "$tries"); do
        sleep 0.1
        shot "$win" "$name.next"
        [ "$(changed "$name" "$name.next")" = 0 ] && return 0
        mv "$WORK/$name.next.png" "$WORK/$name.png"
    done
    return 1
}

# The pixels of a crop WxH+X+Y of a window's picture that differ from the crop's background
# (its top left pixel): what has been drawn there, text or lines.
drawn() {
    local picture="$WORK/drawn.png" background
    import -window "$1" "$picture" 2>/dev/null || { echo 0; return; }
    background=$(convert "$picture" -crop "$2" +repage -format '%[pixel:p{0,0}]' info:)
    convert "$picture" -crop "$2" +repage -fuzz 25% -fill black -opaque "$background" -fill white +opaque black \
        -format '%[fx:round(mean*w*h)]' info:
}

# Waits until a crop of a window has at least MIN pixels drawn on its background.
wait_drawn() {
    local win="$1" crop="$2" min="$3" tries="${4:-50}"
    for _ in $(seq 1 "$tries"); do [ "$(drawn "$win" "$crop")" -ge "$min" ] && return 0; sleep 0.1; done
    return 1
}

# The firmware wizard (its window in WIZ): the five step buttons lie in a row (places
# step0..step4). While a step runs they are dimmed, and a step not yet reached is drawn
# disabled: a step's button takes a click once it is drawn as the first step's button is
# when the wizard has just opened (a strip along the top of its face, above its text).
WIZARD_SIZE=514x464
step_face() { echo "60x2+$((17 + 96 * $1 + 15))+93"; }

# Whether the wizard's own face is drawn in its window: its light grey at three free places
# (a window just mapped shows what lies under it until its first picture is drawn).
wizard_drawn() {
    import -window "$1" "$WORK/wizard-drawn.png" 2>/dev/null || return 1
    [ "$(convert "$WORK/wizard-drawn.png" -format '%[pixel:p{10,10}] %[pixel:p{200,300}] %[pixel:p{500,450}]' info: 2>/dev/null)" \
        = "srgb(211,211,211) srgb(211,211,211) srgb(211,211,211)" ]
}

# Waits for the wizard's window at its size, drawn, and keeps its look at rest.
wait_wizard() {
    WIZ=$(wait_window "^Firmware Upgrade$" 100 "$WIZARD_SIZE") || return 1
    point_at "$WIZ" wizard_free
    local drawn=""
    for _ in $(seq 1 100); do wizard_drawn "$WIZ" && { drawn=1; break; }; sleep 0.1; done
    [ -n "$drawn" ] || return 1
    wait_still "$WIZ" wizard-at-rest || return 1
    convert "$WORK/wizard-at-rest.png" -crop "$(step_face 0)" +repage "$WORK/step-ready.png"
}

# Clicks a step's button once it takes clicks (see above); fails after TRIES tenths.
click_step() {
    local step="$1" tries="${2:-100}" n
    point_at "$WIZ" wizard_free
    for _ in $(seq 1 "$tries"); do
        shot "$WIZ" wizard-now
        convert "$WORK/wizard-now.png" -crop "$(step_face "$step")" +repage "$WORK/step-now.png"
        n=$(changed step-ready step-now)
        # A dimmed face differs all along the strip (120 pixels); a few pixels of an edge
        # (a window manager's shadow or a neighbour's frame) do not make it another face.
        [ -n "$n" ] && [ "$n" -lt 10 ] && { click_at "$WIZ" "step$step"; return 0; }
        sleep 0.1
    done
    if [ -n "${LAYRA_E2E_SHOTS:-}" ]; then
        cp "$WORK/wizard-at-rest.png" "$LAYRA_E2E_SHOTS/wizard-at-rest.png"
        cp "$WORK/wizard-now.png" "$LAYRA_E2E_SHOTS/wizard-step$step-refused.png"
    fi
    fail "step $step ($(xdotool getwindowname "$WIZ")) did not take clicks within $((tries / 10)) s ($n pixels of its face differ from the first step's at rest)"
}

# Confirms one of the wizard's choosers ("OK") once it is shown at its size with its list
# drawn; it has gone afterwards.
choose_ok() {
    local dlg
    dlg=$(wait_chooser "$1") || fail "no '$1' chooser of $CHOOSER_SIZE showing its list ($(window_list "$1"))"
    click_at "$dlg" chooser_ok
    wait_gone "$1" 50 || fail "the '$1' chooser stayed open"
}

# A list a selector or field opens is drawn inside the editor's window, over the panel: it
# shows as the thousands of pixels it covers (a focus ring or a hover, a few hundred).
LIST_PIXELS=${LIST_PIXELS:-4000}

# Opens the list of a selector or field at a named place with a click, once the window's
# picture holds still; returns once the list is shown and stays shown. On a busy machine
# the toolkit can take such a click as a press held past a quarter of a second and close
# the list at once: it is then opened again (at most three clicks, each such one noted).
open_list() {
    local win="$1" place="$2" attempt rc
    LIST_WINDOW=$win
    for attempt in 1 2 3; do
        point_at "$win" rest
        wait_still "$win" list-rest || fail "the editor's picture did not hold still before the list at '$place'"
        click_at "$win" "$place"
        rc=0
        wait_list_stays "$win" list-rest "$LIST_PIXELS" || rc=$?
        if [ "$rc" = 0 ]; then
            cp "$WORK/list-now.png" "$WORK/list-open.png"
            return 0
        fi
        echo "-- the list at '$place' $([ "$rc" = 1 ] && echo "did not open" || echo "closed as it opened") (click $attempt)" >&2
        wait_no_list "$win" list-rest "$LIST_PIXELS" || true
    done
    return 1
}

# Waits until the list open_list opened has gone: the window's picture holds still and
# differs from the one with the list by what the list covered (whatever the pick changed
# besides).
wait_menu_gone() {
    local tries="${1:-50}"
    for _ in $(seq 1 "$tries"); do
        if wait_still "$LIST_WINDOW" list-after 10 && [ "$(pixels_changed list-open list-after)" -ge "$LIST_PIXELS" ]; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# The window is shown on five looks a twentieth of a second apart.
still_shown() {
    for _ in 1 2 3 4 5; do
        xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable" || return 1
        sleep 0.05
    done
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

# Waits for a window whose name matches to be shown and laid out, prints its id. With SIZE
# (WxH) it waits for that size, else until its size has settled past the toolkit's first
# 1x1. Under a window manager it also waits until the manager has taken the window over
# (a list or tooltip, which no manager takes, excepted). TRIES are tenths of a second.
wait_window() {
    local name="$1" tries="${2:-100}" want="${3:-}" w="" last="" size
    for _ in $(seq 1 "$tries"); do
        [ -n "$w" ] || w=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)
        if [ -n "$w" ]; then
            size=$(window_size "$w")
            if { [ -n "$want" ] && [ "$size" = "$want" ]; } \
               || { [ -z "$want" ] && [ -n "$size" ] && [ "$size" != "1x1" ] && [ "$size" = "$last" ]; }; then
                if [ -z "${WM_RUNNING:-}" ] || xwininfo -id "$w" 2>/dev/null | grep -q "Override Redirect State: yes" \
                   || wait_managed "$w" "$tries"; then
                    echo "$w"
                    return 0
                fi
                return 1
            fi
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

# Waits until the window with that id no longer exists: a dialog run in a loop of its own
# is destroyed once that loop has ended and the window it came from takes input again.
wait_window_destroyed() {
    for _ in $(seq 1 "${2:-100}"); do xwininfo -id "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done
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
# afterwards reach that window. Asked again while the window has not taken it (a request
# made while the window was being mapped, or taken back by another window, is lost).
focus() {
    for _ in $(seq 1 50); do
        xdotool windowfocus "$1" 2>/dev/null || true
        for _ in 1 2 3; do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0; sleep 0.05; done
    done
    fail "window $1 did not take the focus (it is with $(xdotool getwindowfocus 2>/dev/null))"
}

# Waits until the window has the keyboard focus without giving it (the window manager or
# the program does).
wait_focus() {
    for _ in $(seq 1 "${2:-50}"); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}

# Waits until a process has ended, up to N tenths of a second.
wait_exit() {
    local pid="$1" tries="${2:-100}"
    for _ in $(seq 1 "$tries"); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

# An attribute of the kept work's root (mode, view, ...), as the editor last wrote it.
kept_state() {
    python3 - "$XDG_STATE_HOME/zantor-layra/state.xml" "$1" <<'PY' 2>/dev/null || true
import sys, xml.etree.ElementTree as ET
print(ET.parse(sys.argv[1]).getroot().get(sys.argv[2]) or "")
PY
}

# Waits until the kept work's root has that attribute value (the editor keeps a change within
# two seconds).
wait_kept() {
    for _ in $(seq 1 "${3:-60}"); do [ "$(kept_state "$1")" = "$2" ] && return 0; sleep 0.1; done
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
