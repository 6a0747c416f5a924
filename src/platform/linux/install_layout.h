// Where the install put the driver's companions (its system settings folder, the udev rule), as
// the layout file beside the installed driver tells. The install writes that file with the prefix
// it is run with, each place as a path relative to the driver's folder, so that a driver installed
// with `cmake --install --prefix`, or into a staging folder, finds its own tree's files. A driver
// without the file (a build tree, a copy run from elsewhere) is not an installed one.
#pragma once

#include <string>

namespace padlink {

// The layout file's name, in the installed driver's folder.
inline constexpr const char* kLayoutFileName = "layout";

// The folder of the running executable.
std::string ProgramDir();

// The place named `name` in the layout file of `driverDir` (lines "name relative-path"), as a
// full path without "." or ".." parts; empty when the folder holds no layout file or the file
// names no such place.
std::string InstalledPlace(const std::string& driverDir, const std::string& name);

}  // namespace padlink
