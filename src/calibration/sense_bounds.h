// The sensing boundary table: for each column of the sensor image, the rows the screen covers.
#pragma once

namespace padlink {

inline constexpr int kSenseColumns = 320;

extern int SenseRowLow[kSenseColumns];
extern int SenseRowHigh[kSenseColumns];

// Maps the outline of the screen, one percent larger on every side, into sensor space through
// the forward model and keeps the lowest and highest row seen in each column. Needs a completed
// BuildMaps and CalcRefXY.
void BuildSenseBounds();

// Opens every column fully: rows 0 to the family's limit.
void ResetSenseBounds();

}  // namespace padlink
