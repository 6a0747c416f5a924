// The staged installs of the build, one for each prefix, removed at the end of the test program.
#ifndef _WIN32

#include "support/staged_install.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "support/child_process.h"

namespace padlink::test {

namespace {

std::string KeyValue(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

// A relative folder lies below the prefix; an absolute one stays where it is.
std::string Below(const std::string& prefix, const std::string& dir) {
    if (!dir.empty() && dir[0] == '/') return dir;
    return (prefix == "/" ? "" : prefix) + "/" + dir;
}

struct Installs {
    std::map<std::string, std::unique_ptr<StagedInstall>> byPrefix;
    ~Installs() {
        std::error_code ignored;
        for (auto& [prefix, install] : byPrefix)
            std::filesystem::remove_all(std::filesystem::path(install->stage).parent_path(),
                                        ignored);
    }
};

}  // namespace

std::string StagedInstall::DriverDir() const {
    return Below(prefix, libexecDir) + "/padlink";
}

std::string StagedInstall::SettingsDir() const {
    // As packagers expect it: the configuration of the prefix /usr lives in /etc.
    if (prefix == "/usr" && sysconfDir.rfind('/', 0) != 0) return "/" + sysconfDir + "/padlink";
    return Below(prefix, sysconfDir) + "/padlink";
}

const StagedInstall& InstallStaged(const std::string& prefix) {
    static Installs installs;
    std::unique_ptr<StagedInstall>& slot = installs.byPrefix[prefix];
    if (slot) return *slot;
    slot = std::make_unique<StagedInstall>();
    StagedInstall& install = *slot;
    std::string dir = MakeTempDir();
    install.stage = dir + "/stage";
    install.prefix = prefix;
    std::string dirs = ReadFileText(BuildDir() + "/padlink-install-dirs.txt");
    install.configurePrefix = KeyValue(dirs, "prefix");
    install.libexecDir = KeyValue(dirs, "libexec-dir");
    install.sysconfDir = KeyValue(dirs, "sysconf-dir");
    std::string command = "DESTDIR='" + install.stage + "' cmake --install '" + BuildDir() +
                          "' --prefix '" + prefix + "' > '" + dir + "/install.log' 2>&1";
    install.installed = std::system(command.c_str()) == 0;
    install.log = ReadFileText(dir + "/install.log");
    return install;
}

}  // namespace padlink::test

#endif
