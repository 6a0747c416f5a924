#!/usr/bin/env bash
# Installs the dependencies, builds Padlink and runs every test: the optimised build, the Debian
# package made from it and checked (lintian too), and a short run of the fuzz targets, then the same tests under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer, then the Windows build (MinGW-w64) with its
# tests under Wine.
# Usage: scripts/test.sh [--quick]   (--quick: the optimised build and the fuzz targets only)
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

scripts/install-deps.sh build test
scripts/check-layers.sh

run_preset() {
    local preset=$1
    echo "=== $preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    echo "=== $preset: test"
    ctest --preset "$preset"
}

run_preset release
# The package of the release build just made: no second build, some 15 seconds.
scripts/check-package.sh build/release
# Every fuzz target on its seeds and a few seconds of fuzzing: a harness that no longer fits the
# code it drives shows here.
scripts/fuzz.sh --smoke
if [ $quick -eq 0 ]; then
    run_preset asan
    run_preset tsan
    scripts/test-windows.sh
fi
echo "=== all tests passed"
