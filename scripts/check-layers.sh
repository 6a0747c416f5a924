#!/usr/bin/env bash
# Checks that no file under src/ includes a header of a layer above its own. The layers, from
# the bottom up, are the folders below; a folder not listed fails the check, so that a new
# folder is given its place on purpose. docs/ARCHITECTURE.md draws the same list.
# Usage: scripts/check-layers.sh   (exit status 1 and one line per offending include)
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(
    companion          # the calibration window's wire format and socket, the runtime folder
    platform           # the seam and its backends
    core               # shared block, system state, point, report count, payload, firmware
    settings           # the settings files
    feedback           # tones
    hid                # the sensor's HID link and its reader
    device             # the command channel and the sensor's operations
    tables             # the active calibration, the reference grid and the mapping tables
    points             # point decoding
    calibration        # the calibration run and the sensing window upload
    pointer            # pointer output in its three modes
    startup            # the start-up sequence
    sim                # the simulated sensor (and the padlink-sim program)
    app                # the driver's dialog, report dispatch, command line and program
    ctl                # the padlinkctl program
)

# The layer of a path below src/ into `layer`: the index of the longest listed folder it lies in,
# -1 for none. (A variable rather than output: a subshell per include would make the check slow.)
layer_of() {
    local path=$1 best_len=0 i dir
    layer=-1
    for i in "${!layers[@]}"; do
        dir=${layers[$i]}
        if [[ $path == "$dir"/* ]] && ((${#dir} > best_len)); then
            layer=$i
            best_len=${#dir}
        fi
    done
}

status=0
while IFS= read -r file; do
    rel=${file#src/}
    layer_of "$rel"
    own=$layer
    if ((own < 0)); then
        echo "$file: folder has no layer in scripts/check-layers.sh"
        status=1
        continue
    fi
    while IFS= read -r line; do
        [[ $line =~ ^([0-9]+):#include\ \"([^\"]+)\" ]] || continue
        number=${BASH_REMATCH[1]}
        header=${BASH_REMATCH[2]}
        [[ $header == */* ]] || continue  # a file beside it (resource scripts)
        layer_of "$header"
        target=$layer
        if ((target > own)); then
            echo "$file:$number: includes \"$header\" (${layers[$target]}) from below (${layers[$own]})"
            status=1
        fi
    done < <(grep -n '^#include "' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.rc' \) | sort)

if ((status == 0)); then echo "layers: no include runs upward"; fi
exit $status
