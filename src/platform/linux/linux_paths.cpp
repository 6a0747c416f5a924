// The folder of the executable on Linux, and the settings folders searched from it: --config-dir
// when given; for the installed driver the user's folder, then the system folder; else the
// folder of the executable.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/linux/install_layout.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/settings_folders.h"

namespace padlink {

namespace {

// "a", "a or b", "a, b or c".
std::string FolderList(const std::vector<std::string>& folders) {
    std::string text;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (i > 0) text += i + 1 == folders.size() ? " or " : ", ";
        text += folders[i];
    }
    return text;
}

// What the search of one settings file tells: its debug line, and its line for the person.
struct SearchReport {
    std::string debug;
    std::string line;
    Notice level = Notice::Info;
};

// Where the file is read from, that it is in none of the folders, that a folder stands in its
// place, or that it may not be read.
SearchReport ReportSearch(Held held, const std::string& name, const std::string& path,
                          const std::vector<std::string>& folders) {
    switch (held) {
        case Held::File:
            if (access(path.c_str(), R_OK) != 0) {
                std::string line = "cannot read " + path + " (" + std::strerror(errno) + "); no " +
                                   name + " is read";
                return {"Settings: " + line, line, Notice::Warning};
            }
            return {"Settings: " + name + " from " + path, "reading " + name + " from " + path};
        case Held::Folder:
            return {"Settings: " + path + " is a folder",
                    path + " is a folder, not a file; no " + name + " is read", Notice::Warning};
        case Held::Nothing:
            break;
    }
    return {"Settings: no " + name + " in " + FolderList(folders),
            "no " + name + " in " + FolderList(folders)};
}

}  // namespace

// The lines come once per file, and again only when they change, when the file moves or comes or
// goes (the settings are read at every connection).
bool LinuxPlatform::FirstTimeSaid(const char* fileName, const std::string& line) {
    std::lock_guard<std::mutex> lock(settingsSaidMutex_);
    std::string& said = settingsSaid_[fileName];
    if (said == line) return false;
    said = line;
    return true;
}

std::string LinuxPlatform::ExecutableDir() {
    if (!options_.configDir.empty()) return options_.configDir;
    return ProgramDir();
}

std::vector<std::string> LinuxPlatform::SettingsSearchOrder() {
    SettingsPlaces places;
    places.configDir = options_.configDir;
    places.executableDir = ProgramDir();
    places.systemDir = options_.systemSettingsDir.empty()
                           ? InstalledPlace(places.executableDir, "system-settings")
                           : options_.systemSettingsDir;
    places.userDir = UserSettingsDir();
    return SettingsFolders(places);
}

// One line for the person per file, whatever the search found. It is the only line: the message
// box of a HW.txt that could not be opened says nothing more to the person (see MessageBox).
std::string LinuxPlatform::SettingsPath(const char* fileName) {
    std::vector<std::string> folders = SettingsSearchOrder();
    Held held = Held::Nothing;
    std::string path = FirstHolding(folders, fileName, &held);
    SearchReport report = ReportSearch(held, fileName, path, folders);
    if (!FirstTimeSaid(fileName, report.line)) return path;
    DebugOut(report.debug.c_str());
    if (report.level == Notice::Info) {
        Inform(report.line.c_str());
    } else {
        Tell(report.level, report.line.c_str());
    }
    return path;
}

}  // namespace padlink
