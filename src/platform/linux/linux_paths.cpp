// The folder of the executable on Linux, and the settings folders searched from it: --config-dir
// when given; for the installed driver the user's folder, then the system folder; else the
// folder of the executable.
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>

#include "platform/linux/linux_platform.h"
#include "platform/linux/settings_folders.h"

// Where `cmake --install` puts the driver and its system-wide settings, full paths.
#ifndef PADLINK_INSTALLED_DRIVER_DIR
#define PADLINK_INSTALLED_DRIVER_DIR ""
#endif
#ifndef PADLINK_SYSTEM_SETTINGS_DIR
#define PADLINK_SYSTEM_SETTINGS_DIR ""
#endif

namespace padlink {

namespace {

// The path each settings file was last said to be read from: the lines come once per file,
// and again only when the file moves (the settings are read at every connection).
std::mutex gSaidMutex;
std::map<std::string, std::string> gSaid;

bool FirstTimeSaid(const char* fileName, const std::string& path) {
    std::lock_guard<std::mutex> lock(gSaidMutex);
    std::string& said = gSaid[fileName];
    if (said == path) return false;
    said = path;
    return true;
}

// "a", "a or b", "a, b or c".
std::string FolderList(const std::vector<std::string>& folders) {
    std::string text;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (i > 0) text += i + 1 == folders.size() ? " or " : ", ";
        text += folders[i];
    }
    return text;
}

std::string ProgramDir() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace

std::string LinuxPlatform::ExecutableDir() {
    if (!options_.configDir.empty()) return options_.configDir;
    return ProgramDir();
}

std::vector<std::string> LinuxPlatform::SettingsSearchOrder() {
    SettingsPlaces places;
    places.configDir = options_.configDir;
    places.executableDir = ProgramDir();
    places.installedDir =
        options_.installedDir.empty() ? PADLINK_INSTALLED_DRIVER_DIR : options_.installedDir;
    places.systemDir = options_.systemSettingsDir.empty() ? PADLINK_SYSTEM_SETTINGS_DIR
                                                          : options_.systemSettingsDir;
    places.userDir = UserSettingsDir();
    return SettingsFolders(places);
}

std::string LinuxPlatform::SettingsPath(const char* fileName) {
    std::vector<std::string> folders = SettingsSearchOrder();
    bool found = false;
    std::string path = FirstHolding(folders, fileName, &found);
    if (!FirstTimeSaid(fileName, path)) return path;
    std::string name = fileName;
    if (found) {
        DebugOut(("Settings: " + name + " from " + path).c_str());
        Inform(("reading " + name + " from " + path).c_str());
    } else {
        DebugOut(("Settings: no " + name + " in " + FolderList(folders)).c_str());
        Inform(("no " + name + " in " + FolderList(folders)).c_str());
    }
    return path;
}

}  // namespace padlink
