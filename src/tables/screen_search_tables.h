// The inverse search's own tables, derived from FwdU and FwdV: copies of the positions the coarse
// and the middle pass can visit, laid out along their rows, and proven bounds over parts of them.
#pragma once

#include "tables/mapping_tables.h"
#include "tables/screen_search_bounds.h"
#include "tables/search_distance.h"

namespace padlink {

// The coarse pass visits every 50th position (a = 50 c, b = 50 r), the middle pass every 5th
// when it starts on one of them, which it does after any coarse result.
inline constexpr int kCoarseRows = (kFwdH - 1) / kCoarseStep + 1;  // b = 0, 50, ... 800
inline constexpr int kCoarseCols = (kFwdW - 1) / kCoarseStep + 1;  // a = 0, 50, ... 1050
inline constexpr int kCoarseCount = kCoarseRows * kCoarseCols;
inline constexpr int kMiddleRows = (kFwdH - 1) / kMiddleStep + 1;  // b = 0, 5, ... 825
inline constexpr int kMiddleCols = (kFwdW - 1) / kMiddleStep + 1;  // a = 0, 5, ... 1080
// How many middle positions one row of the middle pass holds at most, and how many fine
// positions one row of the fine pass.
inline constexpr int kMiddleSpan = 2 * kMiddleReachA / kMiddleStep;
inline constexpr int kFineSpan = 2 * kFineReachA / kFineStep;
// The fine pass's rows are bounded by aligned blocks of this many positions along a.
inline constexpr int kFineBlock = 16;
inline constexpr int kFineBlocks = (kFwdW + kFineBlock - 1) / kFineBlock;

// The bounds of a set of positions in one row; the largest v of that set and of the same
// positions in every earlier row, and the smallest v of the set and of the same positions in every
// later row.
struct RowBounds {
    SearchBounds row;
    double frontMaxV;
    double restMinV;
};

struct ScreenSearchTables {
    // [p]: the coarse position of pass-order index p = r * kCoarseCols + c.
    double SearchCoarseU[kCoarseCount];
    double SearchCoarseV[kCoarseCount];

    // [r][c]: the middle position (a = 5 c, b = 5 r).
    double SearchMiddleU[kMiddleRows][kMiddleCols];
    double SearchMiddleV[kMiddleRows][kMiddleCols];
    // [r][c]: the largest u of row r's positions 0 to c, and the smallest of positions c onwards.
    double SearchMiddleFrontMaxU[kMiddleRows][kMiddleCols];
    double SearchMiddleRestMinU[kMiddleRows][kMiddleCols];

    // [c][r]: row r's middle positions c to c + kMiddleSpan - 1 (as far as the row goes).
    RowBounds SearchMiddleWindow[kMiddleCols][kMiddleRows];
    // [k][b]: positions a = 16 k to 16 k + 15 of row b of the forward tables.
    RowBounds SearchFineBlock[kFineBlocks][kFwdH];

    // Back to the tables at process start (numbers zero, bounds empty), in place.
    void Reset();
};
// Process-wide: built on both cores and read by every inverse search after a build.
extern ScreenSearchTables searchTables;

}  // namespace padlink
