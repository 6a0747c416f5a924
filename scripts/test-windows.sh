#!/usr/bin/env bash
# Cross-builds Padlink for Windows with MinGW-w64 and runs its tests under Wine, on a virtual X
# display (the dialog tests need one).
# Usage: scripts/test-windows.sh [ctest arguments]...
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build windows

echo "=== windows: configure and build"
cmake --preset windows >/dev/null
cmake --build --preset windows

# A Wine prefix of the build's own, made once; quiet unless asked otherwise.
export WINEPREFIX="${WINEPREFIX:-$PWD/build/windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "=== windows: preparing the Wine prefix"
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait || true
fi

echo "=== windows: test under Wine"
status=0
xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    ctest --preset windows "$@" || status=$?
wineserver --kill 2>/dev/null || true
[ $status -eq 0 ] && echo "=== windows: all tests passed"
exit $status
