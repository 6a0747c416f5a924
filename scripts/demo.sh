#!/usr/bin/env bash
# Installs the dependencies, builds Padlink and runs the driver against the simulated sensor.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
cmake --preset demo >/dev/null
cmake --build --preset demo >/dev/null
exec build/demo/padlink --simulate "$@"
