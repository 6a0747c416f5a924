#!/usr/bin/env bash
# Whole-program smoke tests of the Windows build under Wine, watched through Wine's debug
# channel for OutputDebugString and through the shared block (read by scwmap-probe.exe):
#   1. no sensor: the stand-alone lines, "vendorID=%x, productID=%x", "GlidexHID Exit", exit 0;
#   2. the companion's block present first: only "USB: Data file ok." for the block;
#   3. padlink-sim over TCP, a new sensor: DriverState 9; the companion asks for a calibration,
#      the pen answers its targets, the sensor keeps the record in its flash file;
#   4. the same sensor again: its stored calibration accepted, DriverState 9, a second instance
#      ends at once and silently, and a touch of the pen moves the Windows cursor to it.
# Usage: scripts/smoke-windows.sh BUILD_DIR   (exit 77: the programs are not built, skipped)
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
for exe in padlink padlink-sim scwmap-probe; do
    [ -f "$build/$exe.exe" ] || { echo "smoke: $exe.exe is not built: skipped"; exit 77; }
done

# The driver's hidden dialog needs a desktop: under Wine, an X display.
if [ -z "${DISPLAY:-}" ]; then
    echo "smoke: no X display for Wine's windows: run it under xvfb-run (scripts/test-windows.sh)"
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
    echo "smoke: FAIL: $*"
    failures=$((failures + 1))
}

# HW.txt of the package, silent tones.
sed 's/^BeepOn .*/BeepOn 0.0/' "$root/packaging/settings/HW.txt" >"$work/HW.txt"
cp "$root/packaging/settings/cam.dat" "$work/"
configDir=$(winepath -w "$work" 2>/dev/null)

# The debug lines of a run, one text per line (Wine writes them as C strings).
debug_lines() {
    sed -n 's/.*OutputDebugStringA "\(.*\)"$/\1/p' "$1" | sed 's/\\n$//'
}

# Starts a program in the background from the working folder; its pid in $started.
start() {
    local log=$1
    shift
    (cd "$work" && exec wine "$@") >"$log.out" 2>"$log.err" &
    started=$!
    pids+=("$started")
}

# Runs a program to its end within `seconds`; its exit code in $code (124 on time-out).
run() {
    local seconds=$1 log=$2
    shift 2
    (cd "$work" && exec timeout "$seconds" wine "$@") >"$log.out" 2>"$log.err"
    code=$?
}

expect_in_order() {
    local log=$1
    shift
    local wants=("$@") lines found=0
    lines=$(debug_lines "$log")
    while IFS= read -r line; do
        [ $found -lt ${#wants[@]} ] && [ "$line" == "${wants[$found]}" ] && found=$((found + 1))
    done <<<"$lines"
    [ $found -eq ${#wants[@]} ] ||
        fail "$log: no \"${wants[$found]}\" (in order) among:"$'\n'"$lines"
}

expect_absent() {
    local log=$1 text=$2
    if debug_lines "$log" | grep -qxF -- "$text"; then fail "$log: unexpected \"$text\""; fi
}

echo "=== smoke 1: no sensor, stand alone"
run 60 "$work/alone" "$build/padlink.exe" --config-dir "$configDir"
# No sensor ends with its own code (3), as on Linux.
[ "$code" -eq 3 ] || fail "no sensor: exit code $code"
expect_in_order "$work/alone.err" "Kestrel: can't open data file!" "Kestrel: lpShare=NULL" \
    "GlidexHID running stand alone!" "vendorID=1209, productID=1" "GlidexHID Exit"

echo "=== smoke 2: the companion's block first"
start "$work/probe2" "$build/scwmap-probe.exe" create 60000
for _ in $(seq 100); do grep -q created "$work/probe2.out" 2>/dev/null && break; sleep 0.1; done
run 60 "$work/companion" "$build/padlink.exe" --config-dir "$configDir"
[ "$code" -eq 3 ] || fail "companion: exit code $code"
expect_in_order "$work/companion.err" "USB: Data file ok." "vendorID=1209, productID=1" \
    "GlidexHID Exit"
for text in "Kestrel: can't open data file!" "Kestrel: lpShare=NULL" \
    "GlidexHID running stand alone!"; do
    expect_absent "$work/companion.err" "$text"
done
kill "${pids[-1]}" 2>/dev/null
wait "${pids[-1]}" 2>/dev/null

# Starts padlink-sim.exe on a free port of the loopback with the given options; its port in $port.
start_sim() {
    local log=$1
    shift
    start "$log" "$build/padlink-sim.exe" --listen 127.0.0.1:0 --screen "${screenW}x${screenH}" "$@"
    sim=$started
    port=""
    for _ in $(seq 200); do
        port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$log.out" 2>/dev/null)
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || fail "padlink-sim did not listen"
}

# The driver's end after its sensor's: the sim stops, the driver's read fails and it exits with 0.
stop_sim_and_driver() {
    local log=$1
    kill "$sim" 2>/dev/null
    wait "$sim" 2>/dev/null
    for _ in $(seq 300); do kill -0 "$driver" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$driver" 2>/dev/null; then
        fail "$log: the driver did not end with its sensor"
        kill "$driver" 2>/dev/null
    fi
    wait "$driver" 2>/dev/null
    code=$?
    [ "$code" -eq 0 ] || fail "$log: exit code $code after the sensor's end"
}

probe() {
    wine "$build/scwmap-probe.exe" "$@" | tr -d '\r'
}

read -r screenW screenH < <(probe screen)
flash="$work/flash.bin"
touchX=700
touchY=400

echo "=== smoke 3: padlink-sim over TCP, a new sensor, a calibration asked for by the companion"
start "$work/probe3" "$build/scwmap-probe.exe" create 900000 refNx=4 refNy=3 sideSpace=5
probe3=$started
for _ in $(seq 100); do grep -q created "$work/probe3.out" 2>/dev/null && break; sleep 0.1; done
# The pen answers the targets at a pace of its own, blind to the driver's (nothing the driver
# sends tells the sensor which target is up): a machine too busy for the driver to keep that pace
# makes it miss a target, and the run then waits for ever. Such a run is tried once more.
calibrated=""
for attempt in 1 2; do
    log="$work/driver3-$attempt"
    rm -f "$flash"
    start_sim "$work/sim3-$attempt" --flash "$(winepath -w "$flash")" --grid 4x3:5
    start "$log" "$build/padlink.exe" --config-dir "$configDir" --sensor "tcp:127.0.0.1:$port"
    driver=$started
    why=""
    if ! probe wait-state 9 120000 >"$log.state"; then
        why="DriverState did not reach 9: $(cat "$log.state")"
    else
        # The new sensor holds no calibration: the driver runs all the same. Then the companion
        # asks for one, and the pen answers the targets of the grid it was given.
        probe set CalibF=1
        if ! probe wait-state 5 60000 >>"$log.state"; then
            why="no calibration run began"
        elif ! probe wait-state 9 90000 >>"$log.state"; then
            why="the calibration run did not end"
        fi
    fi
    stop_sim_and_driver "$log"
    if [ -z "$why" ]; then
        calibrated="$log"
        break
    fi
    echo "smoke: attempt $attempt: $why"
done
if [ -n "$calibrated" ]; then
    expect_in_order "$calibrated.err" "USB: Data file ok." "Connected!" "System running ......" \
        "Calibrate a ------------------------" "Start calibration  ------------ " \
        "System running ......" "GlidexHID Exit"
else
    fail "no calibration: $why"
fi
[ -s "$flash" ] || fail "the sensor kept no flash file"

echo "=== smoke 4: the stored calibration, a second instance, a touch"
printf 'lift 100\ntouch %d %d 30\nlift 30\nrepeat\n' $touchX $touchY >"$work/pen.txt"
start_sim "$work/sim4" --flash "$(winepath -w "$flash")" --script "$(winepath -w "$work/pen.txt")"
start "$work/driver4" "$build/padlink.exe" --config-dir "$configDir" --sensor "tcp:127.0.0.1:$port"
driver=$started
if probe wait-state 9 120000 >"$work/state4.out"; then
    began=$(date +%s%N)
    run 30 "$work/second" "$build/padlink.exe" --config-dir "$configDir" \
        --sensor "tcp:127.0.0.1:$port"
    took=$((($(date +%s%N) - began) / 1000000))
    [ "$code" -eq 0 ] || fail "second instance: exit code $code (124: it did not end)"
    # "At once": the time Wine takes to start and end a program, far from the first's start-up.
    [ "$took" -lt 10000 ] || fail "second instance took $took ms"
    echo "smoke: a second instance ended with 0 after $took ms"
    [ -z "$(debug_lines "$work/second.err")" ] || fail "second instance printed debug lines"
    kill -0 "$driver" 2>/dev/null || fail "the first instance ended with the second"

    if at=$(probe wait-cursor $touchX $touchY 3 30000); then
        echo "smoke: the touch at $touchX $touchY put the cursor at $at"
    else
        fail "the cursor is at $at, not near the touch at $touchX $touchY"
    fi
else
    fail "DriverState did not reach 9: $(cat "$work/state4.out")"
fi
stop_sim_and_driver "$work/driver4"
expect_in_order "$work/driver4.err" "USB: Data file ok." "Connected!" "System running ......" \
    "GlidexHID Exit"
if debug_lines "$work/driver4.err" | grep -qF "Calibration data channel seems incorrect" ||
    ! grep -q "^Channel ok" "$work/driver4.out"; then
    fail "driver4: the stored calibration or its sensing window was not accepted"
fi
kill "$probe3" 2>/dev/null

if [ $failures -ne 0 ]; then
    echo "smoke: $failures failed; logs in $work"
    exit 1
fi
echo "smoke: all passed"
rm -rf "$work"
