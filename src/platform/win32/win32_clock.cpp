// Sleeps, the monotonic clock and detached threads on Windows.
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {

struct ThreadStart {
    void (*entry)(void*);
    void* arg;
};

DWORD WINAPI ThreadMain(LPVOID param) {
    ThreadStart start = *static_cast<ThreadStart*>(param);
    delete static_cast<ThreadStart*>(param);
    start.entry(start.arg);
    return 0;
}

}  // namespace

void Win32Platform::SleepMs(uint32_t ms) {
    Sleep(ms);
}

uint64_t Win32Platform::NowMs() {
    static const ULONGLONG start = GetTickCount64();
    return GetTickCount64() - start;
}

void Win32Platform::StartThread(void (*entry)(void*), void* arg) {
    auto* start = new ThreadStart{entry, arg};
    HANDLE thread = CreateThread(nullptr, 0, ThreadMain, start, 0, nullptr);
    if (thread == nullptr) {
        delete start;
        return;
    }
    CloseHandle(thread);  // detached: nobody joins it
}

}  // namespace padlink
