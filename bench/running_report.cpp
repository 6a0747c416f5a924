// One running-mode sample during a long drag: the dispatch of its header and data report, the
// decoding, the mapping through built tables and the pointer mode, with a backend that does
// nothing. Also counts what the path allocates, and prints the resident memory of a process that
// has built the tables.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/padlink_dlg.h"
#include "core/report_count.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "literal_build.h"
#include "pointer/basic_pointer.h"
#include "pointer/hold_pointer.h"
#include "pointer/signk_pointer.h"
#include "process_status.h"
#include "quiet_platform.h"
#include "sim/position_frame.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"

// Every allocation through operator new in this program is counted. Kept out of line, so that
// the compiler does not pair an inlined malloc with the library's delete.
static std::atomic<long> gAllocations{0};

[[gnu::noinline]] void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) std::abort();
    return block;
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace padlink {
namespace {

constexpr int kSamples = 1024;

// The header and data report of one sample.
struct Sample {
    uint8_t header[9];
    uint8_t data[9];
};

QuietPlatform* gPlatform;
ShareBlock gShare;
CPadlinkDlg gDialog;
Sample gDrag[kSamples];

// The pen held on the sensor, going to and fro along a slanted line through the calibrated
// area: a long drag that never jumps.
void MakeDrag() {
    for (int k = 0; k < kSamples; ++k) {
        double t = std::fabs(2.0 * k / kSamples - 1.0);
        sim::SensorLight light;
        light.u = 250.0 + 500.0 * t;
        light.v = 150.0 + 200.0 * t;
        sim::PositionPayload payload = sim::EncodePayload(&light, 1);
        sim::Report header, data;
        sim::PositionReports(payload, &header, &data);
        std::memcpy(gDrag[k].header, header.data(), 9);
        std::memcpy(gDrag[k].data, data.data(), 9);
    }
}

// A 1920 x 1080 screen, a 5 x 4 calibration of the largest default sensor grid, tables built.
void BuildTables() {
    gPlatform->SetScreenSize(1920, 1080);
    gShare.refNx = 5;
    gShare.refNy = 4;
    gShare.sideSpace = 5;
    CalcRefXY();
    literal::SetDistortedCalibration(338, 500, 3, 1, 5, 4);
    BuildMaps();
    gPlatform->ClearEvents();
}

// The dispatch as the reader thread hands it a report: the buffer is its own each time.
void Dispatch(const uint8_t* report) {
    uint8_t buffer[9];
    std::memcpy(buffer, report, sizeof buffer);
    gDialog.OnSensorReport(buffer);
}

void Drag(benchmark::State& state, int signK, int hold) {
    ShareStore(gShare.SignKMode, signK);
    ShareStore(gShare.HoldMode, hold);
    ResetBasicPointer();
    ResetHoldPointer();
    ResetSignKPointer();
    reportClock.ReportCount = 0;
    sys.SystemRunning = 1;
    // The touch and the first moves, which start the drag in the selected mode.
    int k = 0;
    for (; k < 16; ++k) {
        Dispatch(gDrag[k].header);
        Dispatch(gDrag[k].data);
    }
    long allocationsBefore = gAllocations.load();
    uint64_t eventsBefore = gPlatform->mouseEvents;
    for (auto _ : state) {
        Dispatch(gDrag[k].header);
        Dispatch(gDrag[k].data);
        k = (k + 1) & (kSamples - 1);
    }
    long allocations = gAllocations.load() - allocationsBefore;
    state.counters["mouse_events"] =
        benchmark::Counter(static_cast<double>(gPlatform->mouseEvents - eventsBefore),
                           benchmark::Counter::kAvgIterations);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (allocations != 0) state.SkipWithError("the running path allocated");
    sys.SystemRunning = 0;
    gPlatform->ClearEvents();
}

// In each pointer mode: signK, hold.
BENCHMARK_CAPTURE(Drag, basic, 0, 0);
BENCHMARK_CAPTURE(Drag, hold, 0, 1);
BENCHMARK_CAPTURE(Drag, signk, 1, 0);

}  // namespace
}  // namespace padlink

int main(int argc, char** argv) {
    using namespace padlink;
    QuietPlatform platform;
    gPlatform = &platform;
    SetPlatform(&platform);
    lpShare = &gShare;
    BuildTables();
    MakeDrag();
    std::printf("resident after building the tables: %ld kB (peak %ld kB), load %.1f\n",
                StatusKb("VmRSS"), StatusKb("VmHWM"), LoadAverage());
    std::printf("one iteration: a header and a data report of one sample\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lpShare = nullptr;
    SetPlatform(nullptr);
    return 0;
}
