#!/usr/bin/env bash
# Whole-program smoke tests of the Windows build under Wine, watched through Wine's debug
# channel for OutputDebugString and through the shared block (read by scwmap-probe.exe):
#   1. no sensor: the stand-alone lines, "vendorID=%x, productID=%x", "GlidexHID Exit", exit 0;
#   2. the companion's block present first: only "USB: Data file ok." for the block;
#   3. padlink-sim over TCP with a calibration asked for: DriverState 9, a second instance ends
#      at once and silently, and a touch of the pen moves the Windows cursor to where it touched.
# Usage: scripts/smoke-windows.sh BUILD_DIR   (exit 77: the programs are not built, skipped)
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
for exe in padlink padlink-sim scwmap-probe; do
    [ -f "$build/$exe.exe" ] || { echo "smoke: $exe.exe is not built: skipped"; exit 77; }
done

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
[ "$code" -eq 0 ] || fail "no sensor: exit code $code"
expect_in_order "$work/alone.err" "Kestrel: can't open data file!" "Kestrel: lpShare=NULL" \
    "GlidexHID running stand alone!" "vendorID=1209, productID=1" "GlidexHID Exit"

echo "=== smoke 2: the companion's block first"
start "$work/probe2" "$build/scwmap-probe.exe" create 60000
for _ in $(seq 100); do grep -q created "$work/probe2.out" 2>/dev/null && break; sleep 0.1; done
run 60 "$work/companion" "$build/padlink.exe" --config-dir "$configDir"
[ "$code" -eq 0 ] || fail "companion: exit code $code"
expect_in_order "$work/companion.err" "USB: Data file ok." "vendorID=1209, productID=1" \
    "GlidexHID Exit"
for text in "Kestrel: can't open data file!" "Kestrel: lpShare=NULL" \
    "GlidexHID running stand alone!"; do
    expect_absent "$work/companion.err" "$text"
done
kill "${pids[-1]}" 2>/dev/null
wait "${pids[-1]}" 2>/dev/null

echo "=== smoke 3: padlink-sim over TCP, calibration, second instance, a touch"
touchX=700
touchY=400
printf 'lift 100\ntouch %d %d 30\nlift 30\nrepeat\n' $touchX $touchY >"$work/pen.txt"
read -r screenW screenH < <(wine "$build/scwmap-probe.exe" screen | tr -d '\r')
start "$work/probe3" "$build/scwmap-probe.exe" create 300000 refNx=5 refNy=4 sideSpace=5 CalibF=1
start "$work/sim" "$build/padlink-sim.exe" --listen 127.0.0.1:0 --screen "${screenW}x${screenH}" \
    --grid 5x4:5 --script "$(winepath -w "$work/pen.txt")"
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/sim.out" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "padlink-sim did not listen"
start "$work/driver" "$build/padlink.exe" --config-dir "$configDir" --sensor "tcp:127.0.0.1:$port"
driver=$started
if wine "$build/scwmap-probe.exe" wait-state 9 180000 >"$work/state.out"; then
    run 20 "$work/second" "$build/padlink.exe" --config-dir "$configDir" \
        --sensor "tcp:127.0.0.1:$port"
    [ "$code" -ne 124 ] || fail "second instance did not end at once"
    [ -z "$(debug_lines "$work/second.err")" ] || fail "second instance printed debug lines"
    kill -0 "$driver" 2>/dev/null || fail "the first instance ended with the second"

    at=""
    for _ in $(seq 200); do
        read -r x y < <(wine "$build/scwmap-probe.exe" cursor | tr -d '\r')
        if [ $((x > touchX ? x - touchX : touchX - x)) -le 3 ] &&
            [ $((y > touchY ? y - touchY : touchY - y)) -le 3 ]; then
            at="$x $y"
            break
        fi
        sleep 0.1
    done
    [ -n "$at" ] || fail "the cursor is at $x $y, not near the touch at $touchX $touchY"
    [ -n "$at" ] && echo "smoke: the touch at $touchX $touchY put the cursor at $at"
else
    fail "DriverState did not reach 9: $(cat "$work/state.out")"
fi

if [ $failures -ne 0 ]; then
    echo "smoke: $failures failed; logs in $work"
    exit 1
fi
echo "smoke: all passed"
rm -rf "$work"
