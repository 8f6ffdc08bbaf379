#!/usr/bin/env bash
# The Debian package as a user gets it: the validators, then installed with dpkg, the
# menu entry, file type, manual pages and completion in place, a .layra opened from the
# desktop (xdg-open) under Xvfb, and removed again. Runs as root on a throw-away machine.
#   tests/package/check_package.sh PACKAGE.deb
set -euo pipefail
DEB=$(readlink -f "${1:?the package}")
[ "$(id -u)" -eq 0 ] || { echo "needs root (it installs the package)" >&2; exit 2; }
ID=example.orvexaudio.ZantorLayra
export LAYRA_APP=/usr/bin/zantor-layra
source "$(dirname "$0")/../e2e/lib.sh"

note "package $(basename "$DEB")"
dpkg-deb --info "$DEB" | sed -n '/Package:/,$p'

# lintian: no error; the warnings and infos are listed (the note on packaging explains them).
lintian --info --no-tag-display-limit "$DEB" | tee "$WORK/lintian.txt" || true
if grep -q '^E:' "$WORK/lintian.txt"; then fail "lintian reports errors"; fi

dpkg-deb -x "$DEB" "$WORK/tree"
desktop-file-validate "$WORK/tree/usr/share/applications/$ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$WORK/tree/usr/share/metainfo/$ID.metainfo.xml" || fail "appstreamcli validate"
note "lintian, desktop-file-validate and appstreamcli validate pass"

dpkg -i "$DEB" || { apt-get install -f -y -qq; dpkg -s zantor-layra >/dev/null; } || fail "the package does not install"
trap 'dpkg -r zantor-layra >/dev/null 2>&1 || true; cleanup' EXIT

for f in /usr/bin/zantor-layra /usr/bin/layra-cli /usr/share/applications/$ID.desktop \
         /usr/share/icons/hicolor/48x48/apps/$ID.png /usr/share/icons/hicolor/512x512/apps/$ID.png \
         /usr/share/mime/packages/$ID.xml /usr/share/man/man1/layra-cli.1.gz /usr/share/man/man1/zantor-layra.1.gz \
         /usr/share/bash-completion/completions/layra-cli /usr/share/doc/zantor-layra/copyright; do
    [ -e "$f" ] || fail "$f is not installed"
done

# The file type and its handler, as the desktop sees them (the triggers have run).
layra-cli defaults logic -o "$WORK/mine.layra"
[ "$(xdg-mime query filetype "$WORK/mine.layra")" = "application/x-zantor-layra" ] || fail "the file type of a .layra is '$(xdg-mime query filetype "$WORK/mine.layra")'"
[ "$(xdg-mime query default application/x-zantor-layra)" = "$ID.desktop" ] || fail "no default handler for .layra"
note "a .layra is application/x-zantor-layra, opened by $ID.desktop"

# The manual pages render; the completion offers the commands and the modes.
man -P cat layra-cli 2>/dev/null | grep -q "defaults MODE -o FILE.layra" || fail "man layra-cli"
man -P cat zantor-layra 2>/dev/null | grep -q "zantor-layra - editor" || fail "man zantor-layra"
COMPLETED=$(bash -c 'source /usr/share/bash-completion/bash_completion
    source /usr/share/bash-completion/completions/layra-cli
    COMP_WORDS=(layra-cli ""); COMP_CWORD=1; COMP_LINE="layra-cli "; COMP_POINT=${#COMP_LINE}; _layra_cli; echo "${COMPREPLY[*]}"
    COMP_WORDS=(layra-cli defaults ""); COMP_CWORD=2; COMP_LINE="layra-cli defaults "; COMP_POINT=${#COMP_LINE}; _layra_cli; echo "${COMPREPLY[*]}"')
echo "$COMPLETED" | grep -q "show check defaults export send ports" || fail "completion of the commands: $COMPLETED"
echo "$COMPLETED" | grep -q "mackie logic pro-tools usrdef-mcp usrdef-hui" || fail "completion of the modes: $COMPLETED"
note "man pages render; completion: $(echo "$COMPLETED" | tr '\n' '|')"

# Opened from the desktop: xdg-open starts the installed editor with the file.
start_x
xdg-open "$WORK/mine.layra" >>"$WORK/app.log" 2>&1 &
WIN=$(wait_window "Zantor M" 200) || fail "xdg-open did not start the editor"
PID=$(xdotool getwindowpid "$WIN" 2>/dev/null || pgrep -n -x zantor-layra)
MODE=$(quit_and_print_mode "$WIN" "$PID")
[ "$MODE" = "logic" ] || fail "the opened file was not loaded (mode '$MODE')"
note "xdg-open mine.layra started /usr/bin/zantor-layra with the file (mode $MODE)"

dpkg -r zantor-layra >/dev/null || fail "the package does not remove"
[ ! -e /usr/bin/zantor-layra ] && [ ! -e /usr/share/applications/$ID.desktop ] || fail "files left after removal"
note "removed"
