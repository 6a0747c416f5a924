#!/usr/bin/env bash
# Builds the Debian package padlink_<version>_<arch>.deb from a Release build, with CPack: the
# files the install installs (with the prefix /usr), the project's version, Depends computed by
# dpkg-shlibdeps, /etc/padlink's files as conffiles.
# Usage: scripts/package.sh [BUILD-FOLDER]
#   Without a folder: configures and builds the demo preset (build/demo: Release, the programs
#   only). With one: that configured Release build, brought up to date (the test command passes
#   build/release). The package goes into the build folder; its path is the last line printed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build package

if [ $# -eq 0 ]; then
    build=build/demo
    cmake --preset demo >/dev/null
else
    build=$1
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ "$type" != "Release" ]; then
    echo "package.sh: $build is no configured Release build (CMAKE_BUILD_TYPE '$type')" >&2
    exit 2
fi
cmake --build "$build" >/dev/null
(cd "$build" && cpack --config CPackConfig.cmake >cpack.log 2>&1) || {
    cat "$build/cpack.log" >&2
    exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
deb="$build/padlink_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package.sh: CPack made no $deb" >&2; cat "$build/cpack.log" >&2; exit 1; }
echo "$deb"
