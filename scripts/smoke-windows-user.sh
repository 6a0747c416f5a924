#!/usr/bin/env bash
# Whole-program tests of the Windows driver as a Windows user meets it, under Wine:
#   1. the programs: the driver in the GUI subsystem, each with its manifest and version;
#   2. --autostart on writes the user's Run value, off removes it;
#   3. %APPDATA%\Padlink\HW.txt wins over the one beside the exe, and a missing sensor's line
#      reaches standard error, which the driver was started with;
#   4. started with no standard streams (as from Explorer), the line goes to the Event Log and
#      the failing end shows one message box;
#   5. with no desktop for its window the driver fails (exit 1), not ends with 0;
#   6. at a display scaling of 150 % (LogPixels 144) the screen is the physical one, and a
#      session's end ends the driver in order (exit 0, the sensor closed).
# Usage: scripts/smoke-windows-user.sh BUILD_DIR   (exit 77: the programs are not built, skipped)
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
for exe in padlink padlink-sim scwmap-probe session-probe; do
    [ -f "$build/$exe.exe" ] || { echo "user: $exe.exe is not built: skipped"; exit 77; }
done
if [ -z "${DISPLAY:-}" ]; then
    echo "user: no X display for Wine's windows: run it under xvfb-run (scripts/test-windows.sh)"
    exit 1
fi

export WINEDEBUG=-all,+debugstr
work=$(mktemp -d)
pids=()
restore_dpi=""
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    [ -n "$restore_dpi" ] && wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f \
        >/dev/null 2>&1
}
trap cleanup EXIT

failures=0
fail() {
    echo "user: FAIL: $*"
    failures=$((failures + 1))
}
debug_lines() {
    sed -n 's/.*OutputDebugStringA "\(.*\)"$/\1/p' "$1" | sed 's/\\n$//'
}
has_line() {
    local file=$1 text=$2
    grep -qF -- "$text" "$file" || fail "$file: no \"$text\" in:"$'\n'"$(cat "$file")"
}
run() {
    local seconds=$1 log=$2
    shift 2
    (cd "$work" && exec timeout "$seconds" wine "$@") >"$log.out" 2>"$log.err"
    code=$?
}
start() {
    local log=$1
    shift
    (cd "$work" && exec wine "$@") >"$log.out" 2>"$log.err" &
    started=$!
    pids+=("$started")
}

sed 's/^BeepOn .*/BeepOn 0.0/' "$root/packaging/settings/HW.txt" >"$work/HW.txt"
cp "$root/packaging/settings/cam.dat" "$work/"
configDir=$(winepath -w "$work" 2>/dev/null)

echo "=== user 1: the programs"
for exe in padlink padlinkctl; do
    [ -f "$build/$exe.exe" ] || continue
    headers=$(x86_64-w64-mingw32-objdump -p "$build/$exe.exe")
    case $exe in
        padlink) want="(Windows GUI)" ;;
        *) want="(Windows CUI)" ;;
    esac
    grep -q "Subsystem.*$want" <<<"$headers" || fail "$exe.exe: not $want"
    # The resource types: 24 the manifest, 16 the version.
    resources=$(x86_64-w64-mingw32-objdump -s -j .rsrc "$build/$exe.exe")
    grep -q "PerMonitorV2" <<<"$(strings "$build/$exe.exe")" || fail "$exe.exe: no DPI manifest"
    grep -q "ProductVersion" <<<"$(strings -el "$build/$exe.exe")" || fail "$exe.exe: no version"
    [ -n "$resources" ] || fail "$exe.exe: no resources"
done

echo "=== user 2: --autostart"
runKey='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
run 60 "$work/auto-on" "$build/padlink.exe" --autostart on
[ "$code" -eq 0 ] || fail "--autostart on: exit code $code"
wine reg query "$runKey" /v Padlink 2>/dev/null | tr -d '\r' >"$work/run-on.txt"
has_line "$work/run-on.txt" "padlink.exe\""
run 60 "$work/auto-off" "$build/padlink.exe" --autostart off
[ "$code" -eq 0 ] || fail "--autostart off: exit code $code"
if wine reg query "$runKey" /v Padlink >/dev/null 2>&1; then fail "--autostart off left the value"; fi

echo "=== user 3: the user's HW.txt first; the missing sensor's line on standard error"
# A copy of the driver with the package's HW.txt beside it; the user's HW.txt looks for
# product id 2.
mkdir -p "$work/exe" "$work/appdata/Padlink"
cp "$build/padlink.exe" "$work/HW.txt" "$work/cam.dat" "$work/exe/"
sed 's/^productID .*/productID 0002/' "$work/HW.txt" >"$work/appdata/Padlink/HW.txt"
grep -q "^productID 0002" "$work/appdata/Padlink/HW.txt" || fail "the user's HW.txt was not made"
appdata=$(winepath -w "$work/appdata")
run 60 "$work/user" cmd /c "set APPDATA=$appdata&& $(winepath -w "$work/exe/padlink.exe")"
[ "$code" -eq 3 ] || fail "the user's HW.txt: exit code $code"
debug_lines "$work/user.err" >"$work/user.debug"
has_line "$work/user.debug" "vendorID=1209, productID=2"
has_line "$work/user.err" "padlink: error: no sensor with vendor id 0x1209 and product id 0x0002"

echo "=== user 4: no standard streams: the Event Log and one message box"
WINEDEBUG=-all,err+eventlog,+debugstr wine "$build/session-probe.exe" detached 60000 \
    "$(winepath -w "$build/padlink.exe") --config-dir $configDir" >"$work/detached.out" \
    2>"$work/detached.err"
code=$?
[ "$code" -eq 3 ] || fail "detached: exit code $code"
has_line "$work/detached.err" "no sensor with vendor id 0x1209"
has_line "$work/detached.out" "box: no sensor with vendor id 0x1209"
[ "$(grep -c '^box:' "$work/detached.out")" -eq 1 ] || fail "detached: not one box"

echo "=== user 5: no desktop"
(unset DISPLAY && cd "$work" && exec timeout 60 wine "$build/padlink.exe" --config-dir \
    "$configDir") >"$work/nodisplay.out" 2>"$work/nodisplay.err"
code=$?
[ "$code" -eq 1 ] || fail "no desktop: exit code $code"
has_line "$work/nodisplay.err" "the driver's window cannot be made"

echo "=== user 6: at 150 % scaling, the physical screen; the session's end ends in order"
restore_dpi=yes
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
start "$work/sim7" "$build/padlink-sim.exe" --listen 127.0.0.1:0 --screen 1920x1080
for _ in $(seq 200); do
    port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/sim7.out" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.1
done
start "$work/driver7" "$build/padlink.exe" --config-dir "$configDir" --sensor "tcp:127.0.0.1:$port"
driver=$started
if wine "$build/scwmap-probe.exe" wait-state 9 120000 >"$work/state7.out"; then
    wine "$build/session-probe.exe" end-session Kestrel | tr -d '\r' >"$work/end7.out"
    has_line "$work/driver7.err" "padlink: the screen is 1920 x 1080"
    has_line "$work/end7.out" "query agreed"
    for _ in $(seq 300); do kill -0 "$driver" 2>/dev/null || break; sleep 0.1; done
    wait "$driver"
    code=$?
    [ "$code" -eq 0 ] || fail "the session's end: exit code $code"
    has_line "$work/driver7.err" "padlink: stopped: the session ends"
    debug_lines "$work/driver7.err" >"$work/driver7.debug"
    has_line "$work/driver7.debug" "GlidexHID Exit"
else
    fail "DriverState did not reach 9: $(cat "$work/state7.out")"
fi
kill "${pids[-2]}" 2>/dev/null
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
restore_dpi=""

if [ $failures -ne 0 ]; then
    echo "user: $failures failed; logs in $work"
    exit 1
fi
echo "user: all passed"
rm -rf "$work"
