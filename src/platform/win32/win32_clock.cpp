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

LONGLONG CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Counts per second; fixed while the system runs.
LONGLONG CounterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

}  // namespace

void Win32Platform::SleepMs(uint32_t ms) {
    Sleep(ms);
}

// The performance counter: read fresh at every call and steady, where GetTickCount64 moves only
// at the timer's tick (10 to 16 ms), and under Wine lags behind by some milliseconds more; a wait
// of a few milliseconds would show in the trace as none.
uint64_t Win32Platform::NowMs() {
    static const LONGLONG frequency = CounterFrequency();
    static const LONGLONG start = CounterNow();
    const LONGLONG ticks = CounterNow() - start;
    // Whole seconds apart from the rest, so that the product cannot overflow however long the
    // driver runs.
    return static_cast<uint64_t>(ticks / frequency) * 1000u +
           static_cast<uint64_t>(ticks % frequency) * 1000u / static_cast<uint64_t>(frequency);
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
