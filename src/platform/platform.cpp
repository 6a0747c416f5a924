// Holds the backend that the seam forwards to.
#include "platform/platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace padlink {

namespace {
// One atomic pointer hands the installed backend to callers on every thread: the release store
// makes the finished object visible to the acquire load, and use before installation aborts.
std::atomic<Platform*> gPlatform{nullptr};
}

Platform& Plat() {
    Platform* platform = gPlatform.load(std::memory_order_acquire);
    if (platform == nullptr) {
        std::fputs("padlink: no platform backend installed\n", stderr);
        std::abort();
    }
    return *platform;
}

void SetPlatform(Platform* platform) {
    gPlatform.store(platform, std::memory_order_release);
}

}  // namespace padlink
