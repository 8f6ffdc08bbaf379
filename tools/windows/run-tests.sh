#!/usr/bin/env bash
# Tests the Windows build under Wine, headless: the DLLs the shipped programs import, the
# GoogleTest suite (in shuffled shards of one process each, as on Linux), one end-to-end run of the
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
source "$SOURCE/tests/e2e/xserver.sh"

cleanup() {
    WINEPREFIX="$LAYRA_WINEPREFIX" "$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver" -k 2>/dev/null || true
    stop_x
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
start_x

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
