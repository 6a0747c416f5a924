// The named shared section (a file mapping on the paging file) and the single-instance mutex.
// Both live as long as the process: their handles are never closed, so the system removes them
// with the last process that holds them.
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

void* Win32Platform::CreateSection(const char* name, size_t size) {
    auto low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    auto high = static_cast<DWORD>(static_cast<uint64_t>(size) >> 32);
    return MapWhole(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, kSectionProtection, high, low, name),
        size);
}

bool Win32Platform::AcquireInstanceLock(const char* name) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
    if (mutex == nullptr) return true;  // cannot tell; running twice is better than not running
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    return true;  // the handle, and with it the mutex, lives until the process ends
}

}  // namespace padlink
