// Filling the sensing boundary table from the forward model.
#include "tables/sense_bounds.h"

#include "core/device_family.h"
#include "core/firmware_constants.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"

namespace padlink {

SenseBounds senseBounds;

namespace {

// The highest sensor row: 750 for the Mira family, 1000 for the Zeto family.
int RowLimit() {
    return IsMiraFamily() ? fw::RowLimitMira : fw::RowLimitZeto;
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
    if (senseBounds.SenseRowLow[c] > row) senseBounds.SenseRowLow[c] = static_cast<int>(row);
    // Rows above the limit end up as the limit; clamping here already keeps huge
    // predictions from overflowing the conversion.
    if (senseBounds.SenseRowHigh[c] < row)
        senseBounds.SenseRowHigh[c] = static_cast<int>(row < limit ? row : limit);
}

}  // namespace

ScreenOutline EnlargedScreenOutline() {
    return ScreenOutline{static_cast<int>((grid.scrX / -100) / grid.RefScaleX),
                         static_cast<int>((grid.scrX + grid.scrX / 100) / grid.RefScaleX),
                         static_cast<int>((grid.scrY / -100) / grid.RefScaleY),
                         static_cast<int>((grid.scrY + grid.scrY / 100) / grid.RefScaleY)};
}

void ResetSenseBounds() {
    int limit = RowLimit();
    for (int c = 0; c < kSenseColumns; ++c) {
        senseBounds.SenseRowHigh[c] = limit;
        senseBounds.SenseRowLow[c] = 0;
    }
}

void BuildSenseBounds() {
    int limit = RowLimit();
    for (int c = 0; c < kSenseColumns; ++c) {
        senseBounds.SenseRowHigh[c] = 0;
        senseBounds.SenseRowLow[c] = limit;
    }
    // A screen without pixels has no outline.
    if (grid.scrX <= 0 || grid.scrY <= 0) return;
    const ScreenOutline o = EnlargedScreenOutline();
    for (int y = o.y0; y < o.y1; ++y) Include(o.x0, y, limit);
    for (int y = o.y0; y < o.y1; ++y) Include(o.x1, y, limit);
    for (int x = o.x0; x < o.x1; ++x) Include(x, o.y0, limit);
    for (int x = o.x0; x < o.x1; ++x) Include(x, o.y1, limit);
    for (int c = 0; c < kSenseColumns; ++c) {
        if (senseBounds.SenseRowHigh[c] > limit) senseBounds.SenseRowHigh[c] = limit;
    }
}

}  // namespace padlink
