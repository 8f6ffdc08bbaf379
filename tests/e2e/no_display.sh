#!/usr/bin/env bash
# The editor started where DISPLAY names no running X server: it says that the display
# cannot be opened and exits non-zero (no crash, no window anywhere else).
source "$(dirname "$0")/lib.sh"

n=901
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=":$n"

set +e
timeout 60 "$LAYRA_APP" >"$WORK/out.log" 2>&1
status=$?
set -e
note "exit status $status: $(cat "$WORK/out.log" | grep -v '^$' | tail -n 3 | tr '\n' ' ')"
[ "$status" -ne 0 ] || fail "exit status 0 without a display"
[ "$status" -lt 124 ] || fail "ended by a signal or the time-out ($status)"
grep -q "cannot open the display \":$n\"" "$WORK/out.log" || fail "no word about the display"
