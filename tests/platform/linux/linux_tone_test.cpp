// Tones on the Linux backend hold the caller for their whole length, sounded or silent.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/linux/linux_platform.h"

namespace padlink::test {
namespace {

TEST(LinuxTone, HoldsTheCallerForTheToneLength) {
    LinuxOptions options;
    options.debugToStderr = false;
    LinuxPlatform plat(options);
    // Sounded through the PC speaker where this machine has one, else a silent wait: the same
    // hold either way.
    for (bool sound : {false, true}) {
        auto start = std::chrono::steady_clock::now();
        plat.ToneOrWait(440, 30, sound);
        auto held = std::chrono::steady_clock::now() - start;
        EXPECT_GE(held, std::chrono::milliseconds(30)) << (sound ? "sounded" : "silent");
    }
}

}  // namespace
}  // namespace padlink::test
