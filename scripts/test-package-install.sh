#!/usr/bin/env bash
# Installs the Debian package into a clean Debian root and checks it there: the programs run
# (`padlink --version`, `padlinkctl --help`), an upgrade over the same package keeps a changed
# /etc/padlink/HW.txt, and a purge leaves none of the package's files behind. The root is made by
# debootstrap in a temporary folder (the release of this machine, from a Debian mirror: it needs
# the network and takes minutes) and removed at the end. Not part of the test command.
# Usage: scripts/test-package-install.sh [PACKAGE.deb]   (default: built by scripts/package.sh)
#   PADLINK_DEBIAN_MIRROR: the mirror (default http://deb.debian.org/debian)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    exec sudo -E "$0" "$@"
fi
scripts/install-deps.sh package-root

deb=${1:-$(scripts/package.sh | tail -n1)}
deb=$(realpath "$deb")
mirror=${PADLINK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
# shellcheck disable=SC1091
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

root=$(mktemp -d /tmp/padlink-root-XXXXXX)
cleanup() {
    umount "$root/dev/pts" 2>/dev/null || true
    umount "$root/proc" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT

step() { echo "=== $*"; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
                   DEBIAN_FRONTEND=noninteractive "$@"; }
fail() { echo "test-package-install.sh: $*" >&2; exit 1; }

step "debootstrap $release from $mirror into $root"
debootstrap --variant=minbase "$release" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
    tail -n 20 "$root.debootstrap.log" >&2
    fail "debootstrap failed (log: $root.debootstrap.log)"
}
rm -f "$root.debootstrap.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
# apt logs the maintainer scripts' output through a pseudo-terminal.
mkdir -p "$root/dev/pts"
mount -t devpts devpts "$root/dev/pts"
cp "$deb" "$root/tmp/padlink.deb"

step "apt install ./$(basename "$deb")"
in_root apt-get install -y -q /tmp/padlink.deb
in_root dpkg -L padlink >"$root.files"

step "padlink --version"
in_root padlink --version
step "padlinkctl --help"
in_root padlinkctl --help

step "upgrade over itself, keeping a changed HW.txt"
sed -i 's/^HoldMode .*/HoldMode 1/' "$root/etc/padlink/HW.txt"
grep -q '^HoldMode 1' "$root/etc/padlink/HW.txt" || fail "HW.txt has no HoldMode line to change"
changed=$(sha256sum <"$root/etc/padlink/HW.txt")
# No terminal: a conffile question would end the install rather than wait.
in_root dpkg -i /tmp/padlink.deb </dev/null
[ "$(sha256sum <"$root/etc/padlink/HW.txt")" = "$changed" ] || fail "the upgrade replaced HW.txt"
[ ! -e "$root/etc/padlink/HW.txt.dpkg-new" ] || fail "the upgrade left HW.txt.dpkg-new"
echo "HW.txt kept: $(grep '^HoldMode' "$root/etc/padlink/HW.txt")"

step "apt purge padlink"
in_root apt-get purge -y -q padlink
left=()
while read -r path; do
    [ -e "$root$path" ] || [ -L "$root$path" ] || continue
    # Folders that other packages hold too (/usr/bin and the like) stay; the package's own go.
    if [ -d "$root$path" ] && [ ! -L "$root$path" ] &&
       in_root dpkg-query -S "$path" >/dev/null 2>&1; then
        continue
    fi
    left+=("$path")
done <"$root.files"
rm -f "$root.files"
[ ${#left[@]} -eq 0 ] || fail "the purge left: ${left[*]}"
[ ! -e "$root/etc/padlink" ] || fail "the purge left /etc/padlink"
echo "=== the package installs, runs, upgrades keeping HW.txt, and purges without a trace"
