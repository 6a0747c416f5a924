// One running-mode sample: decoding the payload and mapping the light to the screen.
#include "points/decode_point.h"

#include <benchmark/benchmark.h>

#include "core/point.h"
#include "core/share_block.h"
#include "platform/recording/recording_platform.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"

namespace padlink {
namespace {

void BM_DecodePoint(benchmark::State& state) {
    RecordingPlatform plat;
    SetPlatform(&plat);
    ShareBlock share{};
    lpShare = &share;
    share.refNx = 4;
    share.refNy = 3;
    share.sideSpace = 5;
    plat.SetScreenSize(1920, 1080);
    CalcRefXY();
    geometry.NodesU = 338;
    geometry.NodesV = 500;
    geometry.CellU = 3;
    geometry.CellV = 1;
    for (int i = 0; i < geometry.NodesU; ++i) {
        for (int j = 0; j < geometry.NodesV; ++j) {
            tables.MapX[i][j] = i * 3.0;
            tables.MapY[i][j] = j * 1.5;
        }
    }
    // Points spread over the sensor, so that the table reads are not all in one cache line.
    PointPayload payloads[64];
    for (int k = 0; k < 64; ++k) {
        uint16_t u = static_cast<uint16_t>((20 + k * 15) * 32);
        uint16_t v = static_cast<uint16_t>((30 + k * 7) * 16);
        payloads[k] = EncodePointPayload(u, v, u, v, 1, 1);
    }
    int k = 0, accepted = 0;
    for (auto _ : state) {
        const std::optional<Point> at = DecodePoint(payloads[k]);
        benchmark::DoNotOptimize(at);
        accepted += at.has_value() ? 1 : 0;
        k = (k + 1) & 63;
    }
    state.counters["accepted"] = benchmark::Counter(accepted, benchmark::Counter::kAvgIterations);
    lpShare = nullptr;
    SetPlatform(nullptr);
}
BENCHMARK(BM_DecodePoint);

}  // namespace
}  // namespace padlink

BENCHMARK_MAIN();
