// The inverse search's own tables: built from the forward tables, on both cores.
#include "calibration/tables/screen_search_tables.h"

#include <algorithm>

#include "calibration/tables/screen_search.h"
#include "calibration/tables/two_workers.h"

namespace padlink {

double SearchCoarseU[kCoarseCount];
double SearchCoarseV[kCoarseCount];
double SearchMiddleU[kMiddleRows][kMiddleCols];
double SearchMiddleV[kMiddleRows][kMiddleCols];
double SearchMiddleFrontMaxU[kMiddleRows][kMiddleCols];
double SearchMiddleRestMinU[kMiddleRows][kMiddleCols];
RowBounds SearchMiddleWindow[kMiddleCols][kMiddleRows];
RowBounds SearchFineBlock[kFineBlocks][kFwdH];

namespace {

// The front maxima and rest minima skip not-a-number entries, like the bounds.
double Larger(double best, double u) {
    return u > best ? u : best;
}
double Smaller(double best, double u) {
    return u < best ? u : best;
}

void BuildCoarse() {
    for (int r = 0; r < kCoarseRows; ++r) {
        for (int c = 0; c < kCoarseCols; ++c) {
            SearchCoarseU[r * kCoarseCols + c] = FwdU[c * kCoarseStep][r * kCoarseStep];
            SearchCoarseV[r * kCoarseCols + c] = FwdV[c * kCoarseStep][r * kCoarseStep];
        }
    }
}

void BuildMiddleRows(int begin, int end) {
    for (int r = begin; r < end; ++r) {
        double* u = SearchMiddleU[r];
        for (int c = 0; c < kMiddleCols; ++c) {
            u[c] = FwdU[c * kMiddleStep][r * kMiddleStep];
            SearchMiddleV[r][c] = FwdV[c * kMiddleStep][r * kMiddleStep];
        }
        double front = -std::numeric_limits<double>::infinity();
        for (int c = 0; c < kMiddleCols; ++c)
            SearchMiddleFrontMaxU[r][c] = front = Larger(front, u[c]);
        double rest = std::numeric_limits<double>::infinity();
        for (int c = kMiddleCols - 1; c >= 0; --c)
            SearchMiddleRestMinU[r][c] = rest = Smaller(rest, u[c]);
    }
}

// The largest v of each row's set and of the same sets in every earlier row, and the smallest v
// of each row's set and of the same sets in every later row.
void FillFrontAndRest(RowBounds* rows, int count) {
    double front = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < count; ++k) rows[k].frontMaxV = front = Larger(front, rows[k].row.maxV);
    double rest = std::numeric_limits<double>::infinity();
    for (int k = count - 1; k >= 0; --k) rows[k].restMinV = rest = Smaller(rest, rows[k].row.minV);
}

void BuildMiddleWindows(int begin, int end) {
    for (int c = begin; c < end; ++c) {
        for (int r = 0; r < kMiddleRows; ++r) {
            SearchBounds window;
            for (int k = c; k < c + kMiddleSpan && k < kMiddleCols; ++k)
                window.Include(SearchMiddleU[r][k], SearchMiddleV[r][k]);
            SearchMiddleWindow[c][r].row = window;
        }
        FillFrontAndRest(SearchMiddleWindow[c], kMiddleRows);
    }
}

// Blocks begin to end - 1, reading the forward tables along b where they are contiguous.
void BuildFineBlocks(int begin, int end) {
    for (int k = begin; k < end; ++k) {
        RowBounds* block = SearchFineBlock[k];
        for (int b = 0; b < kFwdH; ++b) block[b].row = SearchBounds{};
        for (int a = k * kFineBlock; a < (k + 1) * kFineBlock && a < kFwdW; ++a) {
            for (int b = 0; b < kFwdH; ++b) block[b].row.Include(FwdU[a][b], FwdV[a][b]);
        }
        FillFrontAndRest(block, kFwdH);
    }
}

}  // namespace

void BuildSearchTables() {
    BuildCoarse();
    ForEachChunkOnTwoThreads(kMiddleRows, 8, BuildMiddleRows);
    ForEachChunkOnTwoThreads(kMiddleCols, 8, BuildMiddleWindows);
    ForEachChunkOnTwoThreads(kFineBlocks, 4, BuildFineBlocks);
}

}  // namespace padlink
