#!/usr/bin/env bash
# Installs what Padlink needs from Debian's packages; does nothing for packages already present.
# Usage: scripts/install-deps.sh [build|test|windows|package|package-root]...   (default: build)
set -euo pipefail

sets=("${@:-build}")
packages=(cmake ninja-build g++ pkg-config libhidapi-dev libudev-dev libevdev-dev libx11-dev
          libxext-dev libxtst-dev libxrandr-dev libdrm-dev)
for set in "${sets[@]}"; do
    case "$set" in
        build) ;;
        # clang and its runtimes build the fuzz targets (libFuzzer); systemd-analyze checks the
        # user unit; the Debian package is made (dpkg-shlibdeps, file) and checked (lintian).
        test) packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb x11-utils xauth clang
                         libclang-rt-dev systemd dpkg-dev file lintian) ;;
        windows) packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 googletest xvfb
                            xauth) ;;
        # CPack's DEB generator computes the Depends with dpkg-shlibdeps, which needs file.
        package) packages+=(dpkg-dev file) ;;
        # A clean Debian root to install the package into (scripts/test-package-install.sh).
        package-root) packages+=(debootstrap) ;;
        *) echo "install-deps.sh: unknown set '$set' (build, test, windows, package or" \
                "package-root)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
