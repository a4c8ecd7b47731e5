#!/usr/bin/env bash
# Runs QuivanHost from BIN_DIR in the foreground. Without a desktop (no DISPLAY) it starts a
# virtual X display for the host's input and screen features, stops it when the host ends, and
# runs the host headless: nobody sees that display, so questions go to this terminal and
# message boxes to the log. With a desktop the host shows its window.
set -u
bin=${1:?usage: run-host.sh BIN_DIR [host arguments]}
shift
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 99 -1 20); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
    done
    echo "run-host: no desktop found; starting a virtual display $display (Xvfb) for the host"
    echo "run-host: nobody sees that display, so the host runs with --headless (questions on" \
        "this terminal, message boxes in the log)"
    # In a session of its own: Ctrl+C stops the host first, and the display after it.
    setsid Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    headless=yes
    for word in "$@"; do
        [ "$word" = "--headless" ] && headless=""
    done
    [ -n "$headless" ] && set -- --headless "$@"
fi
"$bin/QuivanHost" "$@" &
host_pid=$!
trap 'kill -TERM $host_pid 2>/dev/null' INT TERM
wait $host_pid
status=$?
# A signal interrupted the first wait: wait for the host's orderly end.
kill -0 $host_pid 2>/dev/null && wait $host_pid && status=$?
exit $status
