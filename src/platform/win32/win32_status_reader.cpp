// Reading the driver's status file on Windows, for padlinkctl: the same checks as on Linux where
// Windows has them (a plain file, not too large, in the format), and the proof that the process
// it names is the running driver: that process owns the driver's main dialog.
#include <string>

#include "platform/linux/status_file.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_requests.h"

namespace padlink {

namespace {

struct DialogSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK TakeDriverDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<DialogSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (search->pid != 0 && owner != search->pid) return TRUE;
    char caption[64] = {};
    char windowClass[16] = {};
    GetWindowTextA(window, caption, sizeof caption);
    GetClassNameA(window, windowClass, sizeof windowClass);
    // "#32770" is the class of every dialog box.
    if (std::string(caption) != kDriverDialogCaption || std::string(windowClass) != "#32770")
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindDriverDialog(long pid) {
    // A long is 32 bits here: every pid that is not negative is a DWORD.
    if (pid < 0) return nullptr;
    DialogSearch search{static_cast<DWORD>(pid), nullptr};
    EnumWindows(TakeDriverDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool ReadStatusFile(const std::string& path, PublishedStatus* status) {
    if (path.empty()) return false;
    // Read while the driver may replace it: others may read, write or move it meanwhile.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    std::string text;
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
              size.QuadPart <= static_cast<LONGLONG>(kMaxStatusFileBytes);
    if (ok) {
        text.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = text.empty() ||
             (ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr) &&
              read == text.size());
    }
    CloseHandle(file);
    return ok && ParseStatusFile(text, status);
}

// The lock path of Linux has no part here: the driver's instance is its main dialog.
bool StatusWriterRuns(const PublishedStatus& status, const std::string&) {
    return status.pid > 0 && FindDriverDialog(status.pid) != nullptr;
}

}  // namespace padlink
