// The folders the Linux driver reads HW.txt, Product_Def.dat and cam.dat from, in search order.
#pragma once

#include <string>
#include <vector>

namespace padlink {

// What decides the folders.
struct SettingsPlaces {
    std::string configDir;      // --config-dir: when given, the one folder
    std::string executableDir;  // the folder the running driver lies in
    std::string systemDir;      // the installed driver's system folder; empty: not installed
    std::string userDir;        // the user's folder; empty when the user has no home folder
};

// --config-dir alone when given. The installed driver reads the user's folder first, then the
// system folder (which its install layout names, so that a tree installed into a staging folder
// reads its own). Any other driver (a build tree, a copy run from elsewhere) reads the folder of
// its executable.
std::vector<std::string> SettingsFolders(const SettingsPlaces& places);

// The user's settings folder: $XDG_CONFIG_HOME/padlink, else ~/.config/padlink; empty when
// there is no home folder to put it in.
std::string UserSettingsDir();

// What the search found under a settings file's name.
enum class Held {
    File,    // a file
    Folder,  // no file, but a folder of that name, which no reader can read
    Nothing,
};

// The first folder of `folders` that holds `fileName` as a file, as the full path; else the
// first folder that holds a folder of that name, as its full path; else the path in the last
// folder (which then does not exist). `held` tells which.
std::string FirstHolding(const std::vector<std::string>& folders, const char* fileName, Held* held);

}  // namespace padlink
