#!/usr/bin/env bash
# Installs the dependencies, builds Padlink and shows the driver at work against the simulated
# sensor: a blank sensor started, a calibration, pen strokes becoming pointer events, the end.
# Usage: scripts/demo.sh [PEN_SCRIPT]   (without one, the built-in demonstration script)
set -euo pipefail
simulate=--simulate
[ $# -gt 0 ] && simulate="--simulate=$(realpath "$1")"
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
echo "Building padlink (the first time takes a few minutes) ..."
cmake --preset demo >/dev/null
if ! cmake --build --preset demo --target padlink >build/demo/build.log 2>&1; then
    tail -n 40 build/demo/build.log
    echo "The build failed; the whole log is in build/demo/build.log" >&2
    exit 1
fi

log=build/demo/demo.log
cat <<'EOF'

Padlink against a simulated sensor that starts blank. The simulation plays the companion and the
person at the screen: once the driver runs it asks for a calibration and touches each target,
then taps the middle of the screen, draws a stroke, and pulls the sensor's plug. The pointer
events are only shown: no real pointer moves. It takes about half a minute.

EOF
# The trace goes to the narrator, the driver's own output to the log. Ctrl-C stops the driver,
# which then ends in order; the narrator stays to tell it. mawk, Debian's awk, reads a pipe in
# large blocks unless told to take each line as it comes.
narrator=(awk)
case "$(awk -W version 2>&1)" in *mawk*) narrator=(awk -W interactive) ;; esac
set +e
build/demo/padlink "$simulate" --pointer none --trace /dev/fd/3 3>&1 >"$log" 2>&1 |
    (trap '' INT; exec "${narrator[@]}" -f scripts/narrate-trace.awk)
status=${PIPESTATUS[0]}
set -e
echo
echo "The driver's debug output is in $log"
exit "$status"
