// The driver's status file on Windows, %LOCALAPPDATA%\Padlink\padlink.status, in the same format
// as on Linux: "pid N", a "settings FOLDER" line per settings folder in search order,
// "working-folder FOLDER", then the published facts, one "key value" line each, in the order
// they were first published. It is written whole beside its place and moved over it, so that a
// reader sees the old file or the new one; it is removed when the driver ends.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_paths.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {

// A value that would break its line is left out rather than written half.
void PutLine(std::string& text, const std::string& key, const std::string& value) {
    if (value.find('\n') != std::string::npos || value.find('\r') != std::string::npos) return;
    text += key + ' ' + value + '\n';
}

bool WriteWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new" + std::to_string(GetCurrentProcessId());
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size();
    ok = CloseHandle(file) && ok;
    if (!ok || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

std::string WorkingFolder() {
    char path[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryA(MAX_PATH, path);
    return n == 0 || n > MAX_PATH ? "" : std::string(path, n);
}

}  // namespace

std::string StatusFilePath() {
    const std::string folder = UserFolder("LOCALAPPDATA");
    return folder.empty() ? "" : folder + "\\padlink.status";
}

std::string Win32Platform::StatusText() {
    std::string text;
    PutLine(text, "pid", std::to_string(GetCurrentProcessId()));
    for (const std::string& folder : SettingsFolders()) PutLine(text, "settings", folder);
    PutLine(text, "working-folder", WorkingFolder());
    for (const auto& [key, value] : facts_) PutLine(text, key, value);
    return text;
}

// %APPDATA%\Padlink is the driver's working folder, where E4Config.txt and config.txt are
// opened by their bare names, unless --config-dir names the folder it runs from.
void Win32Platform::BecomeTheDriver() {
    if (options_.configDir.empty()) {
        const std::string folder = UserFolder("APPDATA");
        if (MakeUserFolder(folder)) SetCurrentDirectoryA(folder.c_str());
    }
    PublishStatus();
    DebugOut(("Settings: E4Config.txt and config.txt from the working folder " + WorkingFolder())
                 .c_str());
}

// The file is the one driver's: it is written only once this process holds the instance lock.
void Win32Platform::PublishStatus() {
    std::lock_guard<std::mutex> lock(statusMutex_);
    statusPath_ = StatusFilePath();
    if (statusPath_.empty() || !MakeUserFolder(UserFolder("LOCALAPPDATA")) ||
        !WriteWhole(statusPath_, StatusText())) {
        statusPath_.clear();
    }
}

void Win32Platform::PublishFact(const char* key, const std::string& value) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    auto it = facts_.begin();
    while (it != facts_.end() && it->first != key) ++it;
    if (it == facts_.end()) {
        if (!value.empty()) facts_.emplace_back(key, value);
    } else if (value.empty()) {
        facts_.erase(it);
    } else {
        it->second = value;
    }
    if (!statusPath_.empty()) WriteWhole(statusPath_, StatusText());
}

void Win32Platform::WithdrawStatus() {
    std::lock_guard<std::mutex> lock(statusMutex_);
    if (!statusPath_.empty()) DeleteFileA(statusPath_.c_str());
    statusPath_.clear();
}

}  // namespace padlink
