// The driver's folders on Windows: the folder of the executable (or --config-dir), the user's
// settings folder %APPDATA%\Padlink searched before it, and the user's local folder
// %LOCALAPPDATA%\Padlink for the status file.
#include "platform/win32/win32_paths.h"

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {
constexpr DWORD kModulePathMax = 320;

bool IsFile(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string Environment(const char* name) {
    char value[kModulePathMax + 1] = {};
    DWORD n = GetEnvironmentVariableA(name, value, kModulePathMax);
    return n == 0 || n >= kModulePathMax ? "" : std::string(value, n);
}
}  // namespace

std::string UserFolder(const char* variable) {
    const std::string base = Environment(variable);
    return base.empty() ? "" : base + "\\Padlink";
}

bool MakeUserFolder(const std::string& folder) {
    if (folder.empty()) return false;
    CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr);
    return CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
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

// --config-dir alone when given; else the user's own folder, which a user may edit without an
// administrator, then the folder of the executable (under Program Files, the package's).
std::vector<std::string> Win32Platform::SettingsFolders() {
    if (!options_.configDir.empty()) return {options_.configDir};
    std::vector<std::string> folders;
    const std::string user = UserFolder("APPDATA");
    if (!user.empty()) folders.push_back(user);
    folders.push_back(ExecutableDir());
    return folders;
}

std::string Win32Platform::SettingsPath(const char* fileName) {
    const std::vector<std::string> folders = SettingsFolders();
    for (const std::string& folder : folders) {
        const std::string path = folder + '\\' + fileName;
        if (IsFile(path)) return path;
    }
    return folders.back() + '\\' + fileName;
}

}  // namespace padlink
