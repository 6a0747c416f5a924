// The folder of the executable on Windows: the module's path cut at its last backslash, or
// --config-dir when given.
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {
constexpr DWORD kModulePathMax = 320;
}

std::string Win32Platform::ExecutableDir() {
    if (!options_.configDir.empty()) return options_.configDir;
    char path[kModulePathMax + 1] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, kModulePathMax);
    // A path that does not fit is cut short by the system: no folder can be told from it.
    if (n == 0 || n >= kModulePathMax) return ".";
    std::string exe(path, n);
    size_t slash = exe.rfind('\\');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

}  // namespace padlink
