#!/usr/bin/env bash
# Whole-program tests of padlinkctl.exe under Wine, against one driver that runs padlink-sim over
# TCP (the sim's pen answers the targets of a 4 x 3 grid):
#   1. with no driver, status says so and ends with 1;
#   2. status shows the driver's state;
#   3. calibrate --wait asks for a run and follows it until the sensor has stored the calibration;
#   4. a run whose targets the pen does not answer (5 x 4) is cancelled through the driver's
#      dialog: "calibration cancelled", the driver's "Calibration cancelled" and DriverState 9;
#   5. targets serves SCWCAL_WINDOW: it shows the targets of the run of 3, and Esc in it cancels
#      another such run.
# Usage: scripts/smoke-windows-ctl.sh BUILD_DIR   (exit 77: the programs are not built, skipped)
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
for exe in padlink padlink-sim padlinkctl scwmap-probe session-probe; do
    [ -f "$build/$exe.exe" ] || { echo "ctl: $exe.exe is not built: skipped"; exit 77; }
done
if [ -z "${DISPLAY:-}" ]; then
    echo "ctl: no X display for Wine's windows: run it under xvfb-run (scripts/test-windows.sh)"
    exit 1
fi

export WINEDEBUG=-all,+debugstr
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
}
trap cleanup EXIT

failures=0
fail() {
    echo "ctl: FAIL: $*"
    failures=$((failures + 1))
}
debug_lines() {
    sed -n 's/.*OutputDebugStringA "\(.*\)"$/\1/p' "$1" | sed 's/\\n$//'
}
has_line() {
    local file=$1 text=$2
    grep -qF -- "$text" "$file" || fail "$file: no \"$text\" in:"$'\n'"$(cat "$file")"
}
start() {
    local log=$1
    shift
    (cd "$work" && exec wine "$@") >"$log.out" 2>"$log.err" &
    started=$!
    pids+=("$started")
}
# padlinkctl.exe to its end within `seconds`; its exit code in $code, its output in LOG.out/.err.
ctl() {
    local seconds=$1 log=$2
    shift 2
    (cd "$work" && exec timeout "$seconds" wine "$build/padlinkctl.exe" "$@") 2>"$log.err" |
        tr -d '\r' >"$log.out"
    code=${PIPESTATUS[0]}
}
probe() {
    wine "$build/scwmap-probe.exe" "$@" | tr -d '\r'
}

sed 's/^BeepOn .*/BeepOn 0.0/' "$root/packaging/settings/HW.txt" >"$work/HW.txt"
cp "$root/packaging/settings/cam.dat" "$work/"
configDir=$(winepath -w "$work" 2>/dev/null)

echo "=== ctl 1: no driver"
ctl 60 "$work/none" status
[ "$code" -eq 1 ] || fail "status without the driver: exit code $code"
has_line "$work/none.err" "the driver is not running"

echo "=== ctl 2: status of a running driver"
flash="$work/flash.bin"
start "$work/sim" "$build/padlink-sim.exe" --listen 127.0.0.1:0 --screen 1920x1080 \
    --flash "$(winepath -w "$flash")" --grid 4x3:5
sim=$started
port=""
for _ in $(seq 200); do
    port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/sim.out" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "padlink-sim did not listen"
start "$work/driver" "$build/padlink.exe" --config-dir "$configDir" --sensor "tcp:127.0.0.1:$port"
driver=$started
if probe wait-state 9 120000 >"$work/state.out"; then
    ctl 60 "$work/status" status
    [ "$code" -eq 0 ] || fail "status: exit code $code"
    has_line "$work/status.out" "Running"

    echo "=== ctl 3: calibrate --wait, the targets in SCWCAL_WINDOW"
    rm -f "$flash"
    start "$work/targets" "$build/padlinkctl.exe" targets
    targets=$started
    for _ in $(seq 100); do grep -q "^serving" "$work/targets.out" 2>/dev/null && break; sleep 0.1; done
    ctl 180 "$work/calibrate" calibrate --grid 4x3 --side-space 5 --wait --timeout 150
    [ "$code" -eq 0 ] || fail "calibrate --wait: exit code $code; $(cat "$work/calibrate.err")"
    has_line "$work/calibrate.out" "calibration requested: grid 4 x 3, side space 5"
    has_line "$work/calibrate.out" "calibration done, the driver is running"
    [ -s "$flash" ] || fail "calibrate --wait: the sensor stored no calibration"
    for _ in $(seq 100); do kill -0 "$targets" 2>/dev/null || break; sleep 0.1; done
    wait "$targets"
    code=$?
    [ "$code" -eq 0 ] || fail "targets: exit code $code"
    tr -d '\r' <"$work/targets.out" >"$work/targets.txt"
    has_line "$work/targets.txt" "calibration starts (12 targets)"
    has_line "$work/targets.txt" "target 12 of 12"

    echo "=== ctl 4: a cancel mid-run"
    ctl 60 "$work/request" calibrate --grid 5x4
    [ "$code" -eq 0 ] || fail "calibrate: exit code $code"
    if probe wait-state 5 60000 >>"$work/state.out"; then
        ctl 120 "$work/cancel" calibrate --cancel --timeout 90
        [ "$code" -eq 0 ] || fail "calibrate --cancel: exit code $code; $(cat "$work/cancel.err")"
        has_line "$work/cancel.out" "calibration cancelled"
        probe wait-state 9 30000 >>"$work/state.out" || fail "DriverState is not 9 after the cancel"
        debug_lines "$work/driver.err" >"$work/driver.debug"
        has_line "$work/driver.debug" "Calibration cancelled"
    else
        fail "the requested run did not begin: $(cat "$work/state.out")"
    fi

    echo "=== ctl 5: Esc in SCWCAL_WINDOW cancels the run"
    start "$work/targets5" "$build/padlinkctl.exe" targets
    targets=$started
    for _ in $(seq 100); do grep -q "^serving" "$work/targets5.out" 2>/dev/null && break; sleep 0.1; done
    ctl 60 "$work/request5" calibrate --grid 5x4
    if probe wait-state 5 60000 >>"$work/state.out"; then
        for _ in $(seq 100); do grep -q "target 1 of 20" "$work/targets5.out" && break; sleep 0.1; done
        wine "$build/session-probe.exe" escape SCWCAL_WINDOW || fail "no window SCWCAL_WINDOW"
        probe wait-state 9 60000 >>"$work/state.out" || fail "DriverState is not 9 after Esc"
        for _ in $(seq 100); do kill -0 "$targets" 2>/dev/null || break; sleep 0.1; done
        wait "$targets"
        code=$?
        [ "$code" -eq 0 ] || fail "targets after Esc: exit code $code"
        tr -d '\r' <"$work/targets5.out" >"$work/targets5.txt"
        has_line "$work/targets5.txt" "Esc: cancel sent to the driver"
        debug_lines "$work/driver.err" >"$work/driver.debug"
        [ "$(grep -c "^Calibration cancelled" "$work/driver.debug")" -eq 2 ] ||
            fail "Esc did not cancel the run"
    else
        fail "the run of 5 did not begin: $(cat "$work/state.out")"
    fi
else
    fail "DriverState did not reach 9: $(cat "$work/state.out")"
fi
kill "$sim" 2>/dev/null
for _ in $(seq 300); do kill -0 "$driver" 2>/dev/null || break; sleep 0.1; done

if [ $failures -ne 0 ]; then
    echo "ctl: $failures failed; logs in $work"
    exit 1
fi
echo "ctl: all passed"
rm -rf "$work"
