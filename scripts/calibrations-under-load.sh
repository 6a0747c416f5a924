#!/usr/bin/env bash
# Calibration runs in a row through padlinkctl, with padlink against padlink-sim over TCP, while
# niced busy loops keep every core loaded. Prints how many runs finished and how long they took.
# A measurement, not a test: it takes minutes and its figure depends on the machine.
#
# Usage: scripts/calibrations-under-load.sh [BUILD_DIR] [RUNS] [PEN]
#   BUILD_DIR  where padlink, padlink-sim and padlinkctl are (default build/release)
#   RUNS       calibration runs (default 20)
#   PEN        window: padlink-sim serves the calibration window and follows the driver's
#              targets (default); learning: the pen taps the targets at its own fixed pace
# Uses the user's one shared block: no other driver may run meanwhile.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-20}
pen=${3:-window}
per_run_limit=180

work=$(mktemp -d /tmp/padlink-load-XXXXXX)
mkdir -p "$work/run" "$work/cfg"
cp packaging/settings/HW.txt packaging/settings/cam.dat "$work/cfg/"
cp packaging/settings/Product_Def.dat.example "$work/cfg/Product_Def.dat"
export XDG_RUNTIME_DIR=$work/run DISPLAY=

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

if "$build/padlinkctl" status >/dev/null 2>&1; then
    echo "another driver is running: its shared block would take this one's requests" >&2
    exit 1
fi

sim_args=(--listen 127.0.0.1:0 --flash "$work/flash.bin" --grid 4x3:5)
[[ $pen == window ]] && sim_args+=(--cal-window)
"$build/padlink-sim" "${sim_args[@]}" >"$work/sim.out" 2>"$work/sim.err" &
pids+=($!)
for _ in $(seq 50); do grep -q listening "$work/sim.out" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/sim.out")
[[ -n $port ]] || { echo "padlink-sim did not start" >&2; exit 1; }

"$build/padlink" --sensor "tcp:127.0.0.1:$port" --pointer none --config-dir "$work/cfg" \
    --cal-target-timeout 0 >"$work/driver.out" 2>"$work/driver.err" &
pids+=($!)
for _ in $(seq 300); do
    "$build/padlinkctl" status --json 2>/dev/null | grep -q '"DriverState": 9,' && break
    sleep 0.1
done
"$build/padlinkctl" status --json 2>/dev/null | grep -q '"DriverState": 9,' ||
    { echo "the driver did not start: $(tail -3 "$work/driver.err")" >&2; exit 1; }

# One niced busy loop per core.
for _ in $(seq "$(nproc)"); do
    nice -n 19 bash -c 'while :; do :; done' &
    pids+=($!)
done

finished=0
start=$(date +%s.%N)
for run in $(seq "$runs"); do
    t0=$(date +%s.%N)
    if timeout $((per_run_limit + 10)) "$build/padlinkctl" calibrate --grid 4x3 --side-space 5 \
        --wait --timeout "$per_run_limit" >"$work/ctl-$run.out" 2>&1; then
        finished=$((finished + 1))
        result=finished
    else
        result="did not finish"
        # A run still waiting at a target blocks the next: cancel it.
        "$build/padlinkctl" calibrate --cancel --timeout 30 >/dev/null 2>&1 || true
    fi
    printf 'run %2d: %s in %.1f s\n' "$run" "$result" "$(echo "$(date +%s.%N) - $t0" | bc)"
done
total=$(echo "$(date +%s.%N) - $start" | bc)
printf '%d of %d calibrations finished under load (pen: %s), %.0f s in all, %.1f s per run\n' \
    "$finished" "$runs" "$pen" "$total" "$(echo "$total / $runs" | bc -l)"
