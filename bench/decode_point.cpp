// One running-mode sample: decoding the payload and mapping the light to the screen.
#include "points/decode_point.h"

#include <benchmark/benchmark.h>

#include "app/share_block.h"
#include "calibration/mapping_tables.h"
#include "calibration/reference_grid.h"
#include "device/firmware_constants.h"
#include "platform/recording/recording_platform.h"
#include "points/current_point.h"

namespace padlink {
namespace {

PointPayload FirstLight(uint16_t UA, uint16_t VA) {
    PointPayload p;
    uint16_t u = UA ^ fw::UMask, v = VA ^ fw::VMask, su = UA ^ fw::UMask, sv = VA ^ fw::VMask;
    const uint16_t fields[4] = {u, v, su, sv};
    for (int f = 0; f < 4; ++f) {
        p.bytes[2 * f] = static_cast<uint8_t>(fields[f] >> 8);
        p.bytes[2 * f + 1] = static_cast<uint8_t>(fields[f] & 0xFF);
    }
    p.bytes[8] = 1;
    p.bytes[9] = 1;
    return p;
}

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
    NodesU = 338;
    NodesV = 500;
    CellU = 3;
    CellV = 1;
    for (int i = 0; i < NodesU; ++i) {
        for (int j = 0; j < NodesV; ++j) {
            MapX[i][j] = i * 3.0;
            MapY[i][j] = j * 1.5;
        }
    }
    // Points spread over the sensor, so that the table reads are not all in one cache line.
    PointPayload payloads[64];
    for (int k = 0; k < 64; ++k)
        payloads[k] = FirstLight(static_cast<uint16_t>((20 + k * 15) * 32),
                                 static_cast<uint16_t>((30 + k * 7) * 16));
    int k = 0, accepted = 0;
    for (auto _ : state) {
        accepted += DecodePoint(payloads[k]);
        benchmark::DoNotOptimize(PointX);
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
