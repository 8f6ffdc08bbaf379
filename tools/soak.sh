#!/usr/bin/env bash
# Runs every end-to-end script ROUNDS times in a row, one at a time, with one busy process
# per core beside them, and prints the failures of each script. A script that passes on
# an idle machine but fails now and then at this load acts on time instead of on what it
# waits for.
#   tools/soak.sh BUILD ROUNDS [REGEX]   (BUILD: a built ./dev.sh test folder; REGEX picks
#                                         scripts by name, default every one)
# With LAYRA_SOAK_WINDOWS naming a built ./dev.sh test-windows folder, the Windows
# editor's run under Wine (tools/windows/e2e.sh) is one of the scripts.
# The output of every failed run is kept in BUILD/soak/ (ROUND-NAME.log).
set -euo pipefail
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath "${1:?usage: tools/soak.sh BUILD ROUNDS [REGEX]}")
ROUNDS=${2:?usage: tools/soak.sh BUILD ROUNDS [REGEX]}
PICK=${3:-.}
LOGS="$BUILD/soak"
rm -rf "$LOGS"
mkdir -p "$LOGS"

mapfile -t TESTS < <(ctest --test-dir "$BUILD" -N -R '^e2e\.' | sed -n 's/^ *Test *#[0-9]*: *\(e2e\.[^ ]*\).*/\1/p' | grep -E -- "$PICK" || true)
WINDOWS=${LAYRA_SOAK_WINDOWS:-}
[ -z "$WINDOWS" ] || TESTS+=("windows.e2e")
[ ${#TESTS[@]} -gt 0 ] || { echo "no end-to-end tests in $BUILD" >&2; exit 2; }

BUSY=()
stop_busy() { for pid in "${BUSY[@]:-}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done; }
trap stop_busy EXIT
for _ in $(seq 1 "$(nproc)"); do
    bash -c 'while :; do :; done' &
    BUSY+=("$!")
done

declare -A FAILED=() SECONDS_TAKEN=()
run_one() {
    local name="$1" log="$2"
    if [ "$name" = windows.e2e ]; then
        # The Windows editor on a private X server of its own, in its build's Wine prefix.
        bash -c '
            set -euo pipefail
            WORK=$(mktemp -d /tmp/layra-soak-windows.XXXXXX)
            source "$1/tests/e2e/xserver.sh"
            export LAYRA_WINEPREFIX="$2/wineprefix" WINEPREFIX="$2/wineprefix" WINEDEBUG=-all
            trap "\"$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver\" -k 2>/dev/null || true; stop_x; rm -rf \"\$WORK\"" EXIT
            start_x
            timeout 600 "$1/tools/windows/e2e.sh" "$2"' _ "$SOURCE" "$(realpath "$WINDOWS")" >"$log" 2>&1
    else
        ctest --test-dir "$BUILD" -R "^${name//./\\.}\$" --timeout 600 --output-on-failure >"$log" 2>&1
    fi
}

echo "soak: ${#TESTS[@]} end-to-end scripts, $ROUNDS rounds, $(nproc) busy processes beside them"
start=$(date +%s)
for round in $(seq 1 "$ROUNDS"); do
    line="round $round:"
    for name in "${TESTS[@]}"; do
        log="$LOGS/$round-$name.log"
        t0=$(date +%s)
        if run_one "$name" "$log"; then
            rm -f "$log"
        else
            FAILED[$name]=$(( ${FAILED[$name]:-0} + 1 ))
            line+=" $name FAILED ($(grep -m1 -ho 'FAIL: .*' "$log" 2>/dev/null || echo "see $log"))"
        fi
        SECONDS_TAKEN[$name]=$(( ${SECONDS_TAKEN[$name]:-0} + $(date +%s) - t0 ))
    done
    echo "$line $(( $(date +%s) - start )) s so far, load $(cut -d' ' -f1-3 /proc/loadavg)"
done

echo
printf '%-28s %9s %14s\n' "script" "failures" "mean seconds"
total=0
for name in "${TESTS[@]}"; do
    printf '%-28s %5s/%-3s %14s\n' "$name" "${FAILED[$name]:-0}" "$ROUNDS" $(( ${SECONDS_TAKEN[$name]} / ROUNDS ))
    total=$(( total + ${FAILED[$name]:-0} ))
done
echo "$total failures in $ROUNDS rounds of ${#TESTS[@]} scripts ($(( $(date +%s) - start )) s); logs of the failed runs in $LOGS"
[ "$total" -eq 0 ]
