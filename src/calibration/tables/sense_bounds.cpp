// Filling the sensing boundary table from the forward model.
#include "calibration/tables/sense_bounds.h"

#include "calibration/tables/mapping_tables.h"
#include "calibration/tables/reference_grid.h"
#include "core/share_block.h"

namespace padlink {

int SenseRowLow[kSenseColumns] = {};
int SenseRowHigh[kSenseColumns] = {};

namespace {

// The highest sensor row: 750 for the Mira family, 1000 for the Zeto family.
int RowLimit() {
    return (ShareLoad(lpShare->Type) & 0xF0) < 0x30 ? 750 : 1000;
}

void Include(double x, double y, int limit) {
    double u = ForwardU(x, y);
    double v = ForwardV(x, y);
    double row = u < 0.0 ? 0.0 : u;
    double half = v * 0.5;
    if (half != half) return;  // a prediction that is not a number belongs to no column
    int c = half < 0.0 ? 0 : half < kSenseColumns ? static_cast<int>(half) : kSenseColumns;
    // Beyond the last column lies outside the sensor image the table describes.
    if (c >= kSenseColumns) return;
    if (SenseRowLow[c] > row) SenseRowLow[c] = static_cast<int>(row);
    // Rows above the limit end up as the limit; clamping here already keeps huge
    // predictions from overflowing the conversion.
    if (SenseRowHigh[c] < row) SenseRowHigh[c] = static_cast<int>(row < limit ? row : limit);
}

}  // namespace

ScreenOutline EnlargedScreenOutline() {
    return ScreenOutline{static_cast<int>((scrX / -100) / RefScaleX),
                         static_cast<int>((scrX + scrX / 100) / RefScaleX),
                         static_cast<int>((scrY / -100) / RefScaleY),
                         static_cast<int>((scrY + scrY / 100) / RefScaleY)};
}

void ResetSenseBounds() {
    int limit = RowLimit();
    for (int c = 0; c < kSenseColumns; ++c) {
        SenseRowHigh[c] = limit;
        SenseRowLow[c] = 0;
    }
}

void BuildSenseBounds() {
    int limit = RowLimit();
    for (int c = 0; c < kSenseColumns; ++c) {
        SenseRowHigh[c] = 0;
        SenseRowLow[c] = limit;
    }
    // A screen without pixels has no outline.
    if (scrX <= 0 || scrY <= 0) return;
    const ScreenOutline o = EnlargedScreenOutline();
    for (int y = o.y0; y < o.y1; ++y) Include(o.x0, y, limit);
    for (int y = o.y0; y < o.y1; ++y) Include(o.x1, y, limit);
    for (int x = o.x0; x < o.x1; ++x) Include(x, o.y0, limit);
    for (int x = o.x0; x < o.x1; ++x) Include(x, o.y1, limit);
    for (int c = 0; c < kSenseColumns; ++c) {
        if (SenseRowHigh[c] > limit) SenseRowHigh[c] = limit;
    }
}

}  // namespace padlink
