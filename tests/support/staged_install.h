// The build installed as a packager installs it: into a staging folder, with an install prefix
// of its own (`DESTDIR=<stage> cmake --install <build> --prefix <prefix>`), and the places where
// that install should have put the driver and its settings.
#pragma once

#ifndef _WIN32

#include <string>

namespace padlink::test {

struct StagedInstall {
    std::string stage;            // the staging folder
    std::string prefix;           // the prefix given to the install, e.g. /usr
    std::string configurePrefix;  // the prefix the build was configured with
    bool installed = false;       // cmake --install ended with 0
    std::string log;              // what cmake --install printed

    // `path`, a full path of the installed system, inside the staging folder.
    std::string Staged(const std::string& path) const { return stage + path; }
    // <prefix>/libexec/padlink, the driver's folder.
    std::string DriverDir() const;
    // The system settings folder: /etc/padlink for the prefix /usr, else <prefix>/etc/padlink.
    std::string SettingsDir() const;

    std::string libexecDir, sysconfDir;  // the build's folders below the prefix
};

// The build of this test installed with `prefix` into a fresh staging folder: once for each
// prefix in a test program, removed when the program ends.
const StagedInstall& InstallStaged(const std::string& prefix);

}  // namespace padlink::test

#endif
