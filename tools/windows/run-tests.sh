#!/usr/bin/env bash
# Tests the Windows build under Wine, headless: the DLLs the shipped programs import, the
# GoogleTest suite (each case in its own process, as on Linux), one end-to-end run of the
# editor and the installer's install and uninstall. The build has its own Wine prefix and
# the run its own X display.
# Usage: tools/windows/run-tests.sh BUILD
set -euo pipefail
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(realpath "$1")
export LAYRA_WINEPREFIX="$BUILD/wineprefix"
export WINEPREFIX="$LAYRA_WINEPREFIX" WINEDEBUG=-all
WINE="$SOURCE/tools/windows/wine-run.sh"
WORK=$(mktemp -d /tmp/layra-windows.XXXXXX)

cleanup() {
    WINEPREFIX="$LAYRA_WINEPREFIX" "$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver" -k 2>/dev/null || true
    if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# Only Windows' own DLLs.
echo "== DLLs imported by the shipped programs"
for exe in "$BUILD/src/LayraApp_artefacts/Release/zantor-layra.exe" "$BUILD/src/layra-cli.exe" "$BUILD"/ZantorLayra-*-win64.exe; do
    [ -f "$exe" ] || { echo "FAIL: missing $exe" >&2; exit 1; }
    others=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}' | sort -u |
             grep -vixF -f <(grep -v '^#' "$SOURCE/tools/windows/system-dlls.txt") || true)
    [ -z "$others" ] || { echo "FAIL: $(basename "$exe") imports $others" >&2; exit 1; }
    echo "$(basename "$exe"): $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}' | sort -u | tr '\n' ' ')"
done

# A private X server: Wine's window system driver needs one, the tests draw offscreen.
# On a number of its own from :100 up (never :0, which may be a desktop); the lock file
# names the process that holds the number.
XVFB_PID=
for n in $(seq 100 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do
        kill -0 "$XVFB_PID" 2>/dev/null || break
        [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock")" = "$XVFB_PID" ] && xdpyinfo >/dev/null 2>&1 && break 2
        sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
done
[ -n "$XVFB_PID" ] || { echo "FAIL: no X server" >&2; exit 1; }

if [ ! -f "$LAYRA_WINEPREFIX/system.reg" ]; then
    echo "== a Wine prefix for this build"
    "$WINE" wineboot -i >/dev/null 2>&1
fi

echo "== GoogleTest under Wine"
start=$(date +%s)
ctest --test-dir "$BUILD" -j2 --output-on-failure --timeout 300
echo "GoogleTest under Wine took $(( $(date +%s) - start )) s"

echo "== the editor under Wine"
"$SOURCE/tools/windows/e2e.sh" "$BUILD"

echo "== the installer under Wine"
"$SOURCE/tools/windows/installer-test.sh" "$BUILD"
