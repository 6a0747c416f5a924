// The inverse search's own tables: built from the forward tables, on both cores.
#include "tables/screen_search_tables.h"

#include <algorithm>
#include <cstring>

#include "tables/screen_search.h"
#include "tables/two_workers.h"

namespace padlink {

ScreenSearchTables searchTables;

namespace {

// Bounds of no positions, as a table holds them before its first build.
constexpr RowBounds kNoBounds{SearchBounds{}, 0.0, 0.0};

template <typename Numbers>
void Zero(Numbers& numbers) {
    std::memset(&numbers, 0, sizeof numbers);
}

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
            searchTables.SearchCoarseU[r * kCoarseCols + c] =
                tables.FwdU[c * kCoarseStep][r * kCoarseStep];
            searchTables.SearchCoarseV[r * kCoarseCols + c] =
                tables.FwdV[c * kCoarseStep][r * kCoarseStep];
        }
    }
}

void BuildMiddleRows(int begin, int end) {
    for (int r = begin; r < end; ++r) {
        double* u = searchTables.SearchMiddleU[r];
        for (int c = 0; c < kMiddleCols; ++c) {
            u[c] = tables.FwdU[c * kMiddleStep][r * kMiddleStep];
            searchTables.SearchMiddleV[r][c] = tables.FwdV[c * kMiddleStep][r * kMiddleStep];
        }
        double front = -std::numeric_limits<double>::infinity();
        for (int c = 0; c < kMiddleCols; ++c)
            searchTables.SearchMiddleFrontMaxU[r][c] = front = Larger(front, u[c]);
        double rest = std::numeric_limits<double>::infinity();
        for (int c = kMiddleCols - 1; c >= 0; --c)
            searchTables.SearchMiddleRestMinU[r][c] = rest = Smaller(rest, u[c]);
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

// The windows of rows begin to end - 1. Each row is cut into blocks as long as a window, and
// within each block the bounds of every position's front and rest are summed up; a window is then
// the rest of its first position's block together with the front of its last position's.
void BuildMiddleWindowRows(int begin, int end) {
    SearchBounds front[kMiddleCols], rest[kMiddleCols];
    for (int r = begin; r < end; ++r) {
        const double* u = searchTables.SearchMiddleU[r];
        const double* v = searchTables.SearchMiddleV[r];
        for (int start = 0; start < kMiddleCols; start += kMiddleSpan) {
            const int stop = std::min(start + kMiddleSpan, kMiddleCols);
            SearchBounds bounds;
            for (int k = start; k < stop; ++k) {
                bounds.Include(u[k], v[k]);
                front[k] = bounds;
            }
            bounds = SearchBounds{};
            for (int k = stop - 1; k >= start; --k) {
                bounds.Include(u[k], v[k]);
                rest[k] = bounds;
            }
        }
        for (int c = 0; c < kMiddleCols; ++c) {
            const int last = std::min(c + kMiddleSpan, kMiddleCols) - 1;
            SearchBounds window = rest[c];
            if (last / kMiddleSpan != c / kMiddleSpan) window.Include(front[last]);
            searchTables.SearchMiddleWindow[c][r].row = window;
        }
    }
}

void BuildMiddleWindowFronts(int begin, int end) {
    for (int c = begin; c < end; ++c)
        FillFrontAndRest(searchTables.SearchMiddleWindow[c], kMiddleRows);
}

// Blocks begin to end - 1, reading the forward tables along b where they are contiguous.
void BuildFineBlocks(int begin, int end) {
    // The four bounds of every row side by side first, so that the compiler can take several
    // rows at a time; the selections skip not-a-number values as SearchBounds::Include does.
    double minU[kFwdH], maxU[kFwdH], minV[kFwdH], maxV[kFwdH];
    for (int k = begin; k < end; ++k) {
        std::fill_n(minU, kFwdH, std::numeric_limits<double>::infinity());
        std::fill_n(maxU, kFwdH, -std::numeric_limits<double>::infinity());
        std::fill_n(minV, kFwdH, std::numeric_limits<double>::infinity());
        std::fill_n(maxV, kFwdH, -std::numeric_limits<double>::infinity());
        for (int a = k * kFineBlock; a < (k + 1) * kFineBlock && a < kFwdW; ++a) {
            const double* u = tables.FwdU[a];
            const double* v = tables.FwdV[a];
            for (int b = 0; b < kFwdH; ++b) {
                minU[b] = u[b] < minU[b] ? u[b] : minU[b];
                maxU[b] = u[b] > maxU[b] ? u[b] : maxU[b];
                minV[b] = v[b] < minV[b] ? v[b] : minV[b];
                maxV[b] = v[b] > maxV[b] ? v[b] : maxV[b];
            }
        }
        RowBounds* block = searchTables.SearchFineBlock[k];
        for (int b = 0; b < kFwdH; ++b) block[b].row = {minU[b], maxU[b], minV[b], maxV[b]};
        FillFrontAndRest(block, kFwdH);
    }
}

}  // namespace

void ScreenSearchTables::Reset() {
    Zero(SearchCoarseU);
    Zero(SearchCoarseV);
    Zero(SearchMiddleU);
    Zero(SearchMiddleV);
    Zero(SearchMiddleFrontMaxU);
    Zero(SearchMiddleRestMinU);
    std::fill_n(&SearchMiddleWindow[0][0], kMiddleCols * kMiddleRows, kNoBounds);
    std::fill_n(&SearchFineBlock[0][0], kFineBlocks * kFwdH, kNoBounds);
}

void BuildSearchTables() {
    BuildCoarse();
    ForEachChunkOnTwoThreads(kMiddleRows, 8, BuildMiddleRows);
    ForEachChunkOnTwoThreads(kMiddleRows, 8, BuildMiddleWindowRows);
    ForEachChunkOnTwoThreads(kMiddleCols, 8, BuildMiddleWindowFronts);
    ForEachChunkOnTwoThreads(kFineBlocks, 4, BuildFineBlocks);
}

}  // namespace padlink
