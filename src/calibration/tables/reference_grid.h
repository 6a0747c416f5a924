// The reference grid: target positions, screen scales and screen limits.
#pragma once

namespace padlink {

inline constexpr int kMaxRefN = 8;

extern int refNx;  // active grid, clamped to at most 8
extern int refNy;
extern int scrX;
extern int scrY;
extern double RefScaleX;
extern double RefScaleY;
extern double AbsScaleX;
extern double AbsScaleY;
extern int RefPixX[kMaxRefN];
extern int RefPixY[kMaxRefN];
extern double RefUnitX[kMaxRefN];
extern double RefUnitY[kMaxRefN];
extern double LimitLoX;
extern double LimitHiX;
extern double LimitLoY;
extern double LimitHiY;

// Lays the grid of the shared block over the screen and derives the scales and limits.
void CalcRefXY();
// The same for a grid given here: the stored record's, which the block may not show while a
// calibration request keeps its own grid there.
void LayOutReferenceGrid(int columns, int rows, int sideSpace);

}  // namespace padlink
