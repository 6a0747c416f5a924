// The layout file of the installed driver.
#include "platform/linux/install_layout.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace padlink {

std::string ProgramDir() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : exe.substr(0, slash);
}

std::string InstalledPlace(const std::string& driverDir, const std::string& name) {
    std::ifstream file(driverDir + "/" + kLayoutFileName);
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string key, relative;
        if (!(words >> key >> relative) || key != name) continue;
        // The driver's folder comes from /proc/self/exe and holds no links, so ".." may be
        // taken off by the text alone.
        std::filesystem::path full =
            (std::filesystem::path(driverDir) / relative).lexically_normal();
        std::string text = full.string();
        if (text.size() > 1 && text.back() == '/') text.pop_back();
        return text;
    }
    return "";
}

}  // namespace padlink
