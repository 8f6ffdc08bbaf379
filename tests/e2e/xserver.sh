# A private X server for a test run, shared by the end-to-end scripts and the Windows run:
# start_x and stop_x. Needs WORK (the run's own folder) and XVFB_SCREEN (optional).

# A private X server on a display number of its own, from :100 up (never :0, which may be a
# desktop); returns once it accepts clients. The server's lock file names its process, so
# a number taken at the same moment by another run is told apart and the next one tried.
start_x() {
    local n
    for n in $(seq 100 199); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        # A server that is still going away can hold the display's abstract socket after
        # its files are gone; clients would reach it rather than the new one.
        grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
        Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1280x800x24}" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 1 100); do
            kill -0 "$XVFB_PID" 2>/dev/null || break
            if [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock")" = "$XVFB_PID" ] && xdpyinfo >/dev/null 2>&1; then
                return 0
            fi
            sleep 0.1
        done
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    done
    echo "FAIL: no X server" >&2
    return 1
}

# Ends the private X server and waits until it has gone: its display number, lock file
# and sockets are free again before anything starts another server.
stop_x() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        for _ in $(seq 1 50); do kill -0 "$XVFB_PID" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    XVFB_PID=
}

