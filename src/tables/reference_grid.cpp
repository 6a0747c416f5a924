// Laying out the reference grid over the screen, with the screen scales and limits.
#include "tables/reference_grid.h"

#include <string>

#include "core/debug_print.h"
#include "core/share_block.h"
#include "platform/platform.h"
#include "settings/hw_settings.h"
#include "settings/settings_file.h"
#include "tables/cal_record.h"

namespace padlink {

ReferenceGrid grid;

namespace {

constexpr double kRefWidth = 1024.0;
constexpr double kRefHeight = 768.0;

// Pixel positions: an integer margin, then even spacing truncated to whole pixels.
void LayOutPixels(int screen, int count, int sideSpace, int* out) {
    int margin = (screen / count) / sideSpace;
    for (int i = 0; i < count; ++i) {
        int product = i * (screen - 2 * margin);
        out[i] = static_cast<int>(margin + product / static_cast<double>(count - 1));
    }
}

// Positions in reference units: the same layout without any truncation.
void LayOutUnits(double extent, int count, int sideSpace, double* out) {
    double margin = extent / count / sideSpace;
    for (int i = 0; i < count; ++i) out[i] = margin + (i * (extent - 2 * margin)) / (count - 1);
}

// The screen check's limits along one axis: the margin of HW.txt widens the screen on both
// sides (a negative one narrows it). A margin that narrows it to nothing would make every point
// fail the check, so the pointer would never move: it is said and left out instead.
void SetScreenLimits(float margin, int extent, const char* name, double* lo, double* hi) {
    double m = static_cast<double>(margin);
    if (-m >= extent + m) {
        std::string text = std::string("HW.txt: ") + name + " " + NumberText(margin) +
                           " leaves nothing of a screen " + std::to_string(extent) +
                           " pixels across (it must be above " + NumberText(-extent / 2.0) +
                           "); taking 0";
        Plat().Tell(Notice::Warning, text.c_str());
        m = 0.0;
    }
    *lo = -m;
    *hi = extent + m;
}

}  // namespace

void CalcRefXY() {
    LayOutReferenceGrid(ShareLoad(lpShare->refNx), ShareLoad(lpShare->refNy),
                        ShareLoad(lpShare->sideSpace));
}

void LayOutReferenceGrid(int columns, int rows, int sideSpace) {
    DebugPrintf("CalcRefXY: Ny=%d, Nx=%d", rows, columns);

    grid.refNx = columns > kMaxRefN ? kMaxRefN : columns;
    grid.refNy = rows > kMaxRefN ? kMaxRefN : rows;
    // The layout divides by sideSpace and by one less than the number of columns and rows.
    if (sideSpace <= 0 || grid.refNx < 2 || grid.refNy < 2) {
        DebugPrintf(
            "CalcRefXY: cannot lay out Nx=%d, Ny=%d, sideSpace=%d; using %d x %d, "
            "sideSpace=%d",
            grid.refNx, grid.refNy, sideSpace, kFallbackRefNx, kFallbackRefNy, kFallbackSideSpace);
        grid.refNx = kFallbackRefNx;
        grid.refNy = kFallbackRefNy;
        sideSpace = kFallbackSideSpace;
    }
    grid.sideSpace = sideSpace;

    Plat().ScreenSize(&grid.scrX, &grid.scrY);
    grid.RefScaleX = grid.scrX * 0.0009765625;
    grid.RefScaleY = grid.scrY / kRefHeight;

    LayOutPixels(grid.scrX, grid.refNx, sideSpace, grid.RefPixX);
    LayOutPixels(grid.scrY, grid.refNy, sideSpace, grid.RefPixY);
    DebugPrintf("scrX=%d scrY=%d, sideSpace=%d -2\n", grid.scrX, grid.scrY, sideSpace);

    LayOutUnits(kRefWidth, grid.refNx, sideSpace, grid.RefUnitX);
    LayOutUnits(kRefHeight, grid.refNy, sideSpace, grid.RefUnitY);

    SetScreenLimits(hw.spX, grid.scrX, "spX", &grid.LimitLoX, &grid.LimitHiX);
    SetScreenLimits(hw.spY, grid.scrY, "spY", &grid.LimitLoY, &grid.LimitHiY);
}

}  // namespace padlink
