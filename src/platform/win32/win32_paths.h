// The user's own folders of the driver on Windows.
#pragma once

#include <string>

namespace padlink {

// "%VARIABLE%\Padlink" (APPDATA: settings and working folder; LOCALAPPDATA: the status file);
// empty when the variable is not set.
std::string UserFolder(const char* variable);

// Makes the folder (and its parent) when missing; false when it cannot be had.
bool MakeUserFolder(const std::string& folder);

}  // namespace padlink
