// Laying out the reference grid over the screen, with the screen scales and limits.
#include "calibration/tables/reference_grid.h"

#include <cstdio>

#include "calibration/tables/cal_record.h"
#include "core/share_block.h"
#include "platform/platform.h"
#include "settings/hw_settings.h"

namespace padlink {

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

}  // namespace

void CalcRefXY() {
    LayOutReferenceGrid(ShareLoad(lpShare->refNx), ShareLoad(lpShare->refNy),
                        ShareLoad(lpShare->sideSpace));
}

void LayOutReferenceGrid(int columns, int rows, int sideSpace) {
    char line[160];
    std::snprintf(line, sizeof line, "CalcRefXY: Ny=%d, Nx=%d", rows, columns);
    Plat().DebugOut(line);

    refNx = columns > kMaxRefN ? kMaxRefN : columns;
    refNy = rows > kMaxRefN ? kMaxRefN : rows;
    // The layout divides by sideSpace and by one less than the number of columns and rows.
    if (sideSpace <= 0 || refNx < 2 || refNy < 2) {
        std::snprintf(line, sizeof line,
                      "CalcRefXY: cannot lay out Nx=%d, Ny=%d, sideSpace=%d; using %d x %d, "
                      "sideSpace=%d",
                      refNx, refNy, sideSpace, kFallbackRefNx, kFallbackRefNy, kFallbackSideSpace);
        Plat().DebugOut(line);
        refNx = kFallbackRefNx;
        refNy = kFallbackRefNy;
        sideSpace = kFallbackSideSpace;
    }

    Plat().ScreenSize(&scrX, &scrY);
    RefScaleX = scrX * 0.0009765625;
    RefScaleY = scrY / kRefHeight;
    AbsScaleX = 65535.0 / scrX;
    AbsScaleY = 65535.0 / scrY;

    LayOutPixels(scrX, refNx, sideSpace, RefPixX);
    LayOutPixels(scrY, refNy, sideSpace, RefPixY);
    std::snprintf(line, sizeof line, "scrX=%d scrY=%d, sideSpace=%d -2\n", scrX, scrY, sideSpace);
    Plat().DebugOut(line);

    LayOutUnits(kRefWidth, refNx, sideSpace, RefUnitX);
    LayOutUnits(kRefHeight, refNy, sideSpace, RefUnitY);

    LimitLoX = -static_cast<double>(spX);
    LimitHiX = scrX + static_cast<double>(spX);
    LimitLoY = -static_cast<double>(spY);
    LimitHiY = scrY + static_cast<double>(spY);
}

}  // namespace padlink
