// The grid of a requested calibration run, and the limits it must keep.
#pragma once

#include <string>

namespace padlink {

// A run stores its points in one calibration record, which holds at most 49 of them and which
// the next start accepts only with 3 to 7 columns and rows.
inline constexpr int kMinGridSide = 3;
inline constexpr int kMaxGridSide = 7;
inline constexpr int kMaxGridPoints = 49;
inline constexpr int kDefaultGridCols = 4;
inline constexpr int kDefaultGridRows = 3;
inline constexpr int kDefaultSideSpace = 5;

struct GridRequest {
    int cols = 0;
    int rows = 0;
    int sideSpace = 0;
};

// Reads "COLSxROWS" (e.g. "5x4"); false with the reason in `problem` for anything else.
bool ParseGrid(const std::string& text, GridRequest* grid, std::string* problem);
// Reads a side space: a whole number, 1 or more.
bool ParseSideSpace(const std::string& text, GridRequest* grid, std::string* problem);
// True when both sides and the number of points are within what a run can store.
bool GridFits(int cols, int rows);

}  // namespace padlink
