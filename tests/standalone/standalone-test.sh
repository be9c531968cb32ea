#!/usr/bin/env bash
# The standalone application on a machine without audio or MIDI devices, under the test's (virtual)
# display: its window appears within a few seconds, it keeps running, and SIGTERM and SIGINT each
# end it with status 0, leaving no process behind and its settings saved.
#   standalone-test.sh APPLICATION
set -uo pipefail

application="$1"
home="$(mktemp -d)"
log="$home/output.log"
trap 'rm -rf "$home"' EXIT

fail() {
    echo "FAILED: $*"
    echo "--- application output:"
    cat "$log"
    exit 1
}

# run_once SIGNAL: starts the application, checks it, stops it with the signal.
run_once() {
    HOME="$home" "$application" > "$log" 2>&1 &
    local pid=$!

    local waited=0
    until xwininfo -root -tree | grep -q '"Brulk Bass"'; do
        kill -0 "$pid" 2> /dev/null || fail "the application ended before showing its window"
        [ "$waited" -lt 100 ] || fail "no window within 10 s"
        sleep 0.1
        waited=$((waited + 1))
    done

    sleep 2
    kill -0 "$pid" 2> /dev/null || fail "the application did not keep running"

    local children
    children="$(pgrep -P "$pid" | tr '\n' ' ')"

    kill "-$1" "$pid"
    local status=0
    for _ in $(seq 100); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2> /dev/null && { kill -KILL "$pid"; fail "still running 10 s after SIG$1"; }
    wait "$pid" || status=$?

    [ "$status" -eq 0 ] || fail "exit status $status after SIG$1"
    ! xwininfo -root -tree | grep -q '"Brulk Bass"' || fail "its window is left after SIG$1"
    for child in $children; do
        ! kill -0 "$child" 2> /dev/null || fail "process $child it started is left after SIG$1"
    done
    echo "SIG$1: window shown, kept running, exit status 0"
}

run_once TERM
settings="$home/.config/Brulk Bass.settings"
grep -q 'name="filterState"' "$settings" 2> /dev/null || fail "no saved sound in $settings"
run_once INT
