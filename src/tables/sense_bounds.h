// The sensing boundary table: for each column of the sensor image, the rows the screen covers.
#pragma once

namespace padlink {

inline constexpr int kSenseColumns = 320;

struct SenseBounds {
    int SenseRowLow[kSenseColumns] = {};
    int SenseRowHigh[kSenseColumns] = {};

    // Back to the table at process start, every column empty (see ResetSenseBounds to open them).
    void Reset() { *this = SenseBounds{}; }
};
extern SenseBounds senseBounds;

// The outline of the screen, one percent larger on every side, in reference units: x0 to x1 by
// y0 to y1.
struct ScreenOutline {
    int x0, x1, y0, y1;
};
ScreenOutline EnlargedScreenOutline();

// Maps the outline of the screen, one percent larger on every side, into sensor space through
// the forward model and keeps the lowest and highest row seen in each column. Needs a completed
// BuildMaps and CalcRefXY.
void BuildSenseBounds();

// Opens every column fully: rows 0 to the family's limit.
void ResetSenseBounds();

}  // namespace padlink
