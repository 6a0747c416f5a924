// Cost of one PointerInput call during a long drag, in each pointer mode.
#include "pointer/pointer_input.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "core/point.h"
#include "core/report_count.h"
#include "core/share_block.h"
#include "pointer/basic_pointer.h"
#include "pointer/hold_pointer.h"
#include "pointer/signk_pointer.h"
#include "quiet_platform.h"

namespace padlink {
namespace {

ShareBlock share;

void Report(int present, double x, double y) {
    reportClock.ReportCount = static_cast<int>(static_cast<uint32_t>(reportClock.ReportCount) + 1u);
    PointerInput(present != 0 ? std::optional<Point>(Point{x, y}) : std::nullopt);
}

// The pen held down and moving one pixel per report to the right (a move every third report),
// after a touch that already started the drag in the selected mode.
void Drag(benchmark::State& state, int signK, int hold) {
    QuietPlatform platform;
    SetPlatform(&platform);
    std::memset(&share, 0, sizeof share);
    lpShare = &share;
    ShareStore(share.SignKMode, signK);
    ShareStore(share.HoldMode, hold);
    ResetBasicPointer();
    ResetHoldPointer();
    ResetSignKPointer();
    reportClock.ReportCount = 0;
    // Wide enough to leave the boxes of the hold and gesture modes: every mode is dragging.
    for (int i = 0; i < 8; ++i) Report(1, 100 + 4 * i, 500);
    uint32_t step = 0;
    for (auto _ : state) {
        Report(1, 200 + (step++ & 1023), 500);
        benchmark::ClobberMemory();
    }
    Report(0, 0, 0);
    lpShare = nullptr;
    SetPlatform(nullptr);
}

// In each pointer mode: signK, hold.
BENCHMARK_CAPTURE(Drag, basic, 0, 0);
BENCHMARK_CAPTURE(Drag, hold, 0, 1);
BENCHMARK_CAPTURE(Drag, signk, 1, 0);

}  // namespace
}  // namespace padlink

BENCHMARK_MAIN();
