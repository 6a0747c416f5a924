// The folder of the executable on Linux: from /proc/self/exe, or --config-dir when given.
#include <unistd.h>

#include <climits>

#include "platform/linux/linux_platform.h"

namespace padlink {

std::string LinuxPlatform::ExecutableDir() {
    if (!options_.configDir.empty()) return options_.configDir;
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace padlink
