// Fuzz target: the calibration record as the sensor hands it over, through unpacking, the
// reference grid, the table build and the sensing bounds, on any screen and sensor geometry, with
// the companion changing the grid between the unpacking and the layout.
//
// Input: the 256-byte record, then the screen, the sensor's family and geometry, and what the
// companion writes (see the reads below). A refused record leaves the tables alone; an accepted
// one builds them when the input asks for it, on a coarse sensor grid (a build still takes a
// good part of a second, so that inputs without one explore the rest quickly).
#include <cmath>
#include <cstdint>
#include <memory>

#include "core/share_block.h"
#include "fuzz/support/driver_reset.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_platform.h"
#include "fuzz/support/require.h"
#include "settings/hw_settings.h"
#include "settings/product_def.h"
#include "tables/cal_record.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"
#include "tables/sense_bounds.h"

namespace padlink::fuzz {
namespace {

struct Screen {
    int width, height;
};
constexpr Screen kScreens[] = {{1920, 1080}, {1024, 768}, {1366, 768}, {3840, 2160},
                               {800, 600},   {1, 1},      {65535, 3}};

// Grid sizes and side spaces the companion may write: the usual, the edges and beyond.
constexpr int32_t kGridValues[] = {3, 4, 7, 8, 9, 2, 1, 0, -1, 12, 49, INT32_MAX, INT32_MIN};

// The largest coarse sensor grid along either axis: a build then inverts at most 80 x 80 nodes.
constexpr int kMaxFuzzNodes = 80;
constexpr int kMaxFuzzCell = 64;

int32_t GridValue(FuzzInput& in) {
    return kGridValues[in.Below(sizeof kGridValues / sizeof kGridValues[0])];
}

void SetScreenAndSensor(FuzzInput& in, RecordingPlatform& plat) {
    const Screen& screen = kScreens[in.Below(sizeof kScreens / sizeof kScreens[0])];
    plat.SetScreenSize(screen.width, screen.height);
    ShareStore(lpShare->Type, in.Flag() ? 0x21 : 0x41);
    geometry.NodesU = 2 + in.Below(kMaxFuzzNodes - 1);
    geometry.NodesV = 2 + in.Below(kMaxFuzzNodes - 1);
    geometry.CellU = 1 + in.Below(kMaxFuzzCell);
    geometry.CellV = 1 + in.Below(kMaxFuzzCell);
    hw.spX = static_cast<float>(in.Below(64));
    hw.spY = static_cast<float>(in.Below(64));
}

// Every node the build filled holds a whole-number screen position inside the forward model.
void CheckMaps() {
    for (int i = 0; i < geometry.NodesU; ++i) {
        for (int j = 0; j < geometry.NodesV; ++j) {
            double x = tables.MapX[i][j];
            double y = tables.MapY[i][j];
            Require(x >= -kFwdMargin && x < kFwdW - kFwdMargin && y >= -kFwdMargin &&
                        y < kFwdH - kFwdMargin && x == std::trunc(x) && y == std::trunc(y),
                    "a mapping table entry lies outside the forward model or is not whole");
        }
    }
}

// Every column of the sensing bounds lies within the family's rows (or is empty).
void CheckSenseBounds() {
    int limit = (ShareLoad(lpShare->Type) & 0xF0) < 0x30 ? 750 : 1000;
    for (int c = 0; c < kSenseColumns; ++c) {
        Require(senseBounds.SenseRowLow[c] >= 0 && senseBounds.SenseRowLow[c] <= limit &&
                    senseBounds.SenseRowHigh[c] >= 0 && senseBounds.SenseRowHigh[c] <= limit,
                "a sensing bound lies outside the sensor's rows");
    }
}

}  // namespace
}  // namespace padlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace padlink;
    using namespace padlink::fuzz;
    static ShareBlock block;
    auto plat = std::make_unique<FuzzPlatform>();
    StartInput(*plat, block);

    FuzzInput in(data, size);
    std::vector<uint8_t> record = in.Bytes(kCalRecordBytes);
    SetScreenAndSensor(in, *plat);
    uint8_t companion = in.Byte();

    int accepted = InstallCalRecord(ParseCalRecord(record.data()));
    if (companion & 1) ShareStore(block.refNx, GridValue(in));
    if (companion & 2) ShareStore(block.refNy, GridValue(in));
    if (companion & 4) ShareStore(block.sideSpace, GridValue(in));
    CalcRefXY();
    Require(grid.refNx <= kMaxRefN && grid.refNy <= kMaxRefN,
            "the reference grid has more than 8 sides");
    if (accepted == 1 && (companion & 8) != 0) {
        BuildMaps();
        CheckMaps();
        BuildSenseBounds();
        CheckSenseBounds();
    }
    SetPlatform(nullptr);
    return 0;
}
