#!/usr/bin/env bash
# Takes the screenshots under docs/ from the real editor running under Xvfb.
# Usage: tools/screenshots.sh [path to zantor-layra]
set -euo pipefail
cd "$(dirname "$0")/.."
APP=${1:-build/src/LayraApp_artefacts/RelWithDebInfo/zantor-layra}
OUT=docs
mkdir -p "$OUT"
WORK=$(mktemp -d)
export LAYRA_SETTINGS_DIR="$WORK"

Xvfb :77 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
export DISPLAY=:77
trap 'kill $XPID 2>/dev/null; rm -rf "$WORK"' EXIT
sleep 1

"$APP" >/dev/null 2>&1 &
APID=$!
for _ in $(seq 1 100); do W=$(xdotool search --name "Zantor M" 2>/dev/null | head -n1 || true); [ -n "$W" ] && break; sleep 0.1; done
sleep 1
xdotool windowfocus --sync "$W"

shot() { sleep 0.6; import -window "$W" "$OUT/$1"; echo "wrote $OUT/$1"; }
clickat() { xdotool mousemove --window "$W" "$1" "$2" click 1; sleep 0.4; }

# Mackie, the first knob selected.
clickat 53 151
xdotool mousemove --window "$W" 990 570
shot editor-mackie.png

# The extender view.
xdotool key x
shot editor-xplus.png
xdotool key m

# User Define (MCP) through the mode selector, the first knob selected.
clickat 238 492
sleep 0.4
import -window root "$WORK/menu.png"
xdotool key Down Down Down Return 2>/dev/null || true
sleep 0.4
clickat 53 151
xdotool mousemove --window "$W" 990 570
shot editor-usrdef-mcp.png

# User Define (HUI) through the protocol selector, a mute key selected.
clickat 105 492
xdotool key Down Return
sleep 0.4
clickat 92 341
xdotool mousemove --window "$W" 990 570
shot editor-usrdef-hui.png

# Several controls: four mutes with Ctrl+click in User Define (MCP); the fields show what
# they share and "(several)" where they differ.
clickat 105 492
xdotool key Up Return
sleep 0.4
clickat 92 341
xdotool keydown ctrl
for x in 186 280 374; do clickat "$x" 341; done
xdotool keyup ctrl
xdotool mousemove --window "$W" 990 570
shot editor-several.png

# Fill Series on the eight faders: controllers from 1, on channel 1.
clickat 52 346
xdotool key shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right
xdotool key ctrl+f
sleep 1
FS=$(xdotool search --onlyvisible --name "^Fill Series$" | head -n1)
if [ -n "$FS" ]; then
    xdotool key Down Down
    xdotool mousemove --window "$FS" 134 114 click 1
    xdotool mousemove --window "$FS" 440 20
    sleep 0.6
    import -window "$FS" "$OUT/fill-series.png" && echo "wrote $OUT/fill-series.png"
    xdotool key Escape
    sleep 0.5
fi
xdotool windowfocus --sync "$W"

# The About box.
xdotool key F1
sleep 1
AW=$(xdotool search --name "About Zantor" | head -n1)
[ -n "$AW" ] && import -window "$AW" "$OUT/about.png" && echo "wrote $OUT/about.png"

xdotool key Escape
sleep 0.3

# The firmware wizard (after its warning box).
xdotool windowfocus --sync "$W"
clickat 94 557
sleep 1
WB=$(xdotool search --onlyvisible --name "Firmware Upgrader about" | head -n1)
[ -n "$WB" ] && { xdotool windowfocus "$WB"; xdotool key Return; }
sleep 1
FW=$(xdotool search --onlyvisible --name "^Firmware Upgrade$" | head -n1)
[ -n "$FW" ] && import -window "$FW" "$OUT/firmware-wizard.png" && echo "wrote $OUT/firmware-wizard.png"
[ -n "$FW" ] && { xdotool windowfocus "$FW"; xdotool key Escape; }
sleep 0.5

xdotool windowfocus "$W"; xdotool key Escape
wait $APID || true
