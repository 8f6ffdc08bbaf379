#!/usr/bin/env bash
# The Windows installer under Wine: a silent install, the installed files, the .layra file
# type in the registry, the installed layra-cli.exe answering --help, then a silent
# uninstall that leaves nothing but the settings.
# Usage: tools/windows/installer-test.sh BUILD   (LAYRA_WINEPREFIX set by run-tests.sh)
set -euo pipefail
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(realpath "$1")
WINE="$SOURCE/tools/windows/wine-run.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

INSTALLER=$(ls "$BUILD"/ZantorLayra-*-win64.exe | head -n1)
[ -f "$INSTALLER" ] || fail "no installer in $BUILD"
ROOT="$LAYRA_WINEPREFIX/drive_c/Program Files/Zantor Layra"
SETTINGS_DIR="$LAYRA_WINEPREFIX/drive_c/ProgramData/OrvexAudio/ZantorPlus"

reg_value() { "$WINE" reg query "$1" /ve 2>/dev/null | tr -d '\r' | awk -F'REG_SZ' 'NF > 1 {sub(/^[ \t]+/, "", $2); print $2}'; }

"$WINE" "$INSTALLER" /S
for f in bin/zantor-layra.exe bin/layra-cli.exe Uninstall.exe; do
    [ -f "$ROOT/$f" ] || fail "not installed: $f"
done
note "installed $(basename "$INSTALLER") to C:\\Program Files\\Zantor Layra"
ls "$LAYRA_WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/"*/"Zantor M+ X+ Layra.lnk" >/dev/null 2>&1 ||
    fail "no Start-menu entry"

[ "$(reg_value 'HKLM\Software\Classes\.layra')" = "OrvexAudio.ZantorLayra.Map" ] || fail ".layra is not associated"
command=$(reg_value 'HKLM\Software\Classes\OrvexAudio.ZantorLayra.Map\shell\open\command')
[ "$command" = '"C:\Program Files\Zantor Layra\bin\zantor-layra.exe" "%1"' ] || fail "open command is '$command'"
icon=$(reg_value 'HKLM\Software\Classes\OrvexAudio.ZantorLayra.Map\DefaultIcon')
[ "$icon" = 'C:\Program Files\Zantor Layra\bin\zantor-layra.exe,0' ] || fail "icon is '$icon'"
"$WINE" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZantorLayra' >/dev/null 2>&1 ||
    fail "no uninstaller entry in Apps"
note ".layra opens with $command"

"$WINE" "C:\\Program Files\\Zantor Layra\\bin\\layra-cli.exe" --help | grep -q "^usage: layra-cli" || fail "the installed layra-cli.exe does not answer --help"
note "installed layra-cli.exe --help answers"

# Settings the program wrote stay; everything installed goes.
mkdir -p "$SETTINGS_DIR"
[ -f "$SETTINGS_DIR/ZantorPlus.conf" ] || echo "kept" >"$SETTINGS_DIR/ZantorPlus.conf"
"$WINE" "C:\\Program Files\\Zantor Layra\\Uninstall.exe" /S
for _ in $(seq 1 100); do [ -e "$ROOT" ] || break; sleep 0.2; done
[ ! -e "$ROOT" ] || fail "left after uninstall: $(find "$ROOT" | head -n 5 | tr '\n' ' ')"
"$WINE" reg query 'HKLM\Software\Classes\.layra' >/dev/null 2>&1 && fail ".layra still associated after uninstall"
"$WINE" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZantorLayra' >/dev/null 2>&1 && fail "uninstaller entry left"
[ -f "$SETTINGS_DIR/ZantorPlus.conf" ] || fail "the settings went with the uninstall"
note "uninstalled: nothing left but the settings"
echo "installer under Wine: passed"
