// The seam's clock on Windows, as the trace shows it: a wait of a few milliseconds takes at least
// its length between the trace lines around it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/trace/trace_platform.h"
#include "platform/win32/win32_platform.h"

namespace padlink::test {
namespace {

// The milliseconds at the start of each trace line.
std::vector<uint64_t> TraceTimes(std::FILE* trace) {
    std::vector<uint64_t> times;
    std::rewind(trace);
    char line[256];
    while (std::fgets(line, sizeof line, trace) != nullptr)
        times.push_back(std::strtoull(line, nullptr, 10));
    return times;
}

TEST(Win32ClockTest, AShortSleepShowsInTheTraceAsAtLeastItsLength) {
    Win32Platform plat{Win32Options{}};
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    TracePlatform trace(plat, out);
    // Waits as short as the click wait, several times: a clock that moves only at a timer tick
    // shows most of them as less.
    constexpr int kWaits = 20;
    constexpr uint32_t kWaitMs = 5;
    for (int i = 0; i < kWaits; ++i) {
        trace.DebugOut("before");
        trace.SleepMs(kWaitMs);
        trace.DebugOut("after");
    }
    std::fflush(out);
    const std::vector<uint64_t> times = TraceTimes(out);
    std::fclose(out);
    ASSERT_EQ(times.size(), 2u * kWaits);
    for (int i = 0; i < kWaits; ++i)
        EXPECT_GE(times[2 * i + 1] - times[2 * i], kWaitMs) << "wait " << i;
}

}  // namespace
}  // namespace padlink::test
