#!/usr/bin/env bash
# Builds the Debian package from a configured Release build and checks it: the programs, the udev
# rule, the user unit, the modules-load file and the system settings are in it; its Depends are
# computed and name the hidapi, udev and X libraries; the system settings are conffiles; and
# lintian finds neither error nor warning (overrides, each with its reason, are in
# packaging/debian/padlink.lintian-overrides).
# Usage: scripts/check-package.sh [BUILD-FOLDER]   (default: build/release, the test command's)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
deb=$(scripts/package.sh "$build" | tail -n1)
echo "=== package: $deb"
failed=0
fail() {
    echo "check-package.sh: $*" >&2
    failed=1
}

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in /usr/libexec/padlink/padlink /usr/libexec/padlink/layout /usr/bin/padlink \
            /usr/bin/padlinkctl /usr/bin/padlink-sim /usr/lib/udev/rules.d/70-padlink.rules \
            /usr/lib/systemd/user/padlink.service \
            /usr/lib/systemd/user/graphical-session.target.wants/padlink.service \
            /usr/lib/modules-load.d/padlink-uinput.conf /etc/padlink/HW.txt /etc/padlink/cam.dat \
            /usr/share/icons/hicolor/scalable/apps/padlink.svg; do
    grep -qx "\.$file" <<<"$contents" || fail "$deb holds no $file"
done

depends=$(dpkg-deb --field "$deb" Depends)
for library in libhidapi-hidraw0 libudev1 libx11-6 libxtst6 libxrandr2 libevdev2 libc6; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends names no $library: $depends"
done

conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles)
for file in /etc/padlink/HW.txt /etc/padlink/cam.dat; do
    grep -qx "$file" <<<"$conffiles" || fail "$file is no conffile: $conffiles"
done

lintian --fail-on error,warning --tag-display-limit 0 "$deb" || fail "lintian: see above"

[ $failed -eq 0 ] || exit 1
echo "=== package: contents, Depends ($depends), conffiles and lintian checked"
