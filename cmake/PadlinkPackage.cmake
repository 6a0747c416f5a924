# The Debian package, made by CPack's DEB generator from this build (scripts/package.sh). It
# holds whatever the install installs, installed with the prefix /usr, so that files added to the
# install come into the package without more work. The version is the project's; the Depends are
# computed from the programs by dpkg-shlibdeps; every file the install puts below /etc is a
# conffile, which an upgrade keeps as the administrator changed it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME padlink)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Padlink maintainers <maintainers@users.noreply.c-seed-53d8fe7a.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pointer driver for a camera-based pen sensor")
# Lines of at most 80 characters, as the package's control file wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Padlink turns a camera-based pen sensor on USB into the pointer of the\n"
       "desktop: it calibrates the sensor to the screen and moves the pointer\n"
       "through uinput or XTest. It runs as a systemd user unit in the graphical\n"
       "session, started when the sensor is plugged in. The package also holds\n"
       "padlinkctl, the companion tool, and padlink-sim, a simulated sensor.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(padlink_deb "${PROJECT_BINARY_DIR}/deb-control")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${padlink_deb}/conffiles"
    "${PROJECT_SOURCE_DIR}/packaging/debian/postinst" "${PROJECT_SOURCE_DIR}/packaging/debian/postrm")
# After the staging install and before the package is made: the conffiles, and the Debian files
# of the package alone (copyright, changelog, lintian overrides).
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/PadlinkDebStage.cmake")
set(CPACK_PADLINK_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PADLINK_CONTROL_DIR "${padlink_deb}")
include(CPack)
