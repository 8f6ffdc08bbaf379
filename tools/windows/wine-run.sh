#!/usr/bin/env bash
# Runs a Windows program under Wine: the emulator of the Windows build's tests.
# The Wine prefix is LAYRA_WINEPREFIX (dev.sh test-windows gives the build its own).
set -euo pipefail
export WINEPREFIX="${LAYRA_WINEPREFIX:?LAYRA_WINEPREFIX names the Wine prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
exec "$WINE" "$@"
