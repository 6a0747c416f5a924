// The search order of the settings files on Linux.
#include "platform/linux/settings_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace padlink {

namespace {

// Works out which folders may hold the settings files and looks for a named file in them.
// SettingsFolders puts the folders in order; FirstHolding walks such a list and reports whether it
// met a file, a folder of that name or nothing.
bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return "";
}

}  // namespace

// A given configDir shuts out the others, and without a systemDir only the executable's folder
// counts. Otherwise the user's folder, if there is one, goes before the system's and so wins.
std::vector<std::string> SettingsFolders(const SettingsPlaces& places) {
    if (!places.configDir.empty()) return {places.configDir};
    if (places.systemDir.empty()) return {places.executableDir};
    std::vector<std::string> folders;
    if (!places.userDir.empty()) folders.push_back(places.userDir);
    folders.push_back(places.systemDir);
    return folders;
}

std::string UserSettingsDir() {
    // A relative $XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/padlink";
    std::string home = HomeDir();
    return home.empty() ? "" : home + "/.config/padlink";
}

std::string FirstHolding(const std::vector<std::string>& folders, const char* fileName,
                         Held* held) {
    std::string folderPath;
    for (const std::string& folder : folders) {
        std::string path = folder + "/" + fileName;
        if (IsFile(path)) {
            *held = Held::File;
            return path;
        }
        // Only remembered, since a regular file further on still wins: with a folder at /a/x and a
        // file at /b/x, the result is /b/x.
        if (folderPath.empty() && IsFolder(path)) folderPath = path;
    }
    if (!folderPath.empty()) {
        *held = Held::Folder;
        return folderPath;
    }
    *held = Held::Nothing;
    // Names the place in the last folder, or the bare file name when the list is empty.
    return folders.empty() ? fileName : folders.back() + "/" + fileName;
}

}  // namespace padlink
