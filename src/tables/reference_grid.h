// The reference grid: target positions, screen scales and screen limits.
#pragma once

namespace padlink {

inline constexpr int kMaxRefN = 8;

// The grid of targets laid over the screen, with the screen's size, scales and limits.
struct ReferenceGrid {
    int refNx = 0;  // active grid, clamped to at most 8
    int refNy = 0;
    int sideSpace = 0;  // the margin divisor the grid was laid out with
    int scrX = 0;
    int scrY = 0;
    double RefScaleX = 0.0;
    double RefScaleY = 0.0;
    int RefPixX[kMaxRefN] = {};
    int RefPixY[kMaxRefN] = {};
    double RefUnitX[kMaxRefN] = {};
    double RefUnitY[kMaxRefN] = {};
    double LimitLoX = 0.0;
    double LimitHiX = 0.0;
    double LimitLoY = 0.0;
    double LimitHiY = 0.0;

    // Back to no grid and no screen, as at process start.
    void Reset() { *this = ReferenceGrid{}; }
};
extern ReferenceGrid grid;

// Lays the grid of the shared block over the screen and derives the scales and limits.
void CalcRefXY();
// The same for a grid given here: the stored record's, which the block may not show while a
// calibration request keeps its own grid there.
void LayOutReferenceGrid(int columns, int rows, int sideSpace);

}  // namespace padlink
