// Sleeps, the monotonic clock and detached threads on Linux.
#include <chrono>
#include <thread>

#include "platform/linux/linux_platform.h"

namespace padlink {

void LinuxPlatform::SleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t LinuxPlatform::NowMs() {
    using namespace std::chrono;
    // The first call sets the zero point, and threads racing here still share one start.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Nothing can join the thread, so whatever `arg` points to must outlive its use in `entry`.
void LinuxPlatform::StartThread(void (*entry)(void*), void* arg) {
    std::thread(entry, arg).detach();
}

}  // namespace padlink
