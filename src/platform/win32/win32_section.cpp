// The named shared section (a file mapping on the paging file) and the single-instance mutex.
// Both live as long as the process: their handles are never closed, so the system removes them
// with the last process that holds them.
#include <string>

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {
// PAGE_READWRITE | SEC_COMMIT | SEC_NOCACHE: committed at once, not cached.
constexpr DWORD kSectionProtection = PAGE_READWRITE | SEC_COMMIT | SEC_NOCACHE;

void* MapWhole(HANDLE section, size_t size) {
    if (section == nullptr) return nullptr;
    void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (view == nullptr) CloseHandle(section);
    return view;
}
}  // namespace

void* Win32Platform::OpenSection(const char* name, size_t size) {
    return MapWhole(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name), size);
}

// Only a section that this call makes is the driver's own. One that exists already was made in
// the meantime by the companion (its open failed a moment ago): that is the companion's block, so
// none is given here and the caller opens it as such.
void* Win32Platform::CreateSection(const char* name, size_t size) {
    auto low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    auto high = static_cast<DWORD>(static_cast<uint64_t>(size) >> 32);
    HANDLE section =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, kSectionProtection, high, low, name);
    if (section != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(section);
        return nullptr;
    }
    return MapWhole(section, size);
}

namespace {
// The mutex's name is folded to lower case: names of kernel objects are case-sensitive, file
// names are not, so "PADLINK" typed at a prompt and a double-click on padlink.exe are one driver.
std::string InstanceMutexName(const char* name) {
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}
}  // namespace

bool Win32Platform::AcquireInstanceLock(const char* name) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, InstanceMutexName(name).c_str());
    if (mutex == nullptr) {
        // Cannot tell; running twice is better than not running.
        if (options_.isDriver) BecomeTheDriver();
        return true;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    // The handle, and with it the mutex, lives until the process ends. The one driver of the
    // user works in the user's folder and publishes its status.
    if (options_.isDriver) BecomeTheDriver();
    return true;
}

}  // namespace padlink
