// The inverse search from sensor to screen, and the inversion of the forward model with it.
//
// The result is defined by the plain coarse-to-fine search: its pass order, its strictly-smaller
// replacement and its bounds taken anew from the best position found so far. Everything here
// gives exactly that result, only faster:
// - the coarse pass and the middle pass read small copies of the forward tables holding only the
//   positions they can visit (every 50th and every 5th), which stay in the cache;
// - a row of candidates is skipped when a proven lower bound of its distances cannot beat the
//   best so far: then the plain search would not replace anything there, nor move its bounds;
// - the coarse pass, whose bounds never move, may visit its rows in any order as long as it keeps
//   the position first in pass order among those of the smallest distance;
// - the sensor nodes are independent of each other and are shared between two threads.
#include "calibration/screen_search.h"

#include <algorithm>
#include <limits>

#include "calibration/mapping_tables.h"
#include "calibration/search_distance.h"
#include "calibration/two_workers.h"

namespace padlink {

namespace {

constexpr int kCoarseRows = (kFwdH - 1) / kCoarseStep + 1;    // b = 0, 50, ... 800
constexpr int kCoarseCols = (kFwdW - 1) / kCoarseStep + 1;    // a = 0, 50, ... 1050
constexpr int kMiddleRows = (kFwdH - 1) / kMiddleStep + 1;    // b = 0, 5, ... 825
constexpr int kMiddleCols = (kFwdW - 1) / kMiddleStep + 1;    // a = 0, 5, ... 1080
constexpr int kMiddleSpan = 2 * kMiddleReachA / kMiddleStep;  // candidates of one middle row
// Candidates are also ruled out a few at a time within a row.
constexpr int kCoarseBlock = 4;
constexpr int kCoarseBlocks = (kCoarseCols + kCoarseBlock - 1) / kCoarseBlock;
constexpr int kMiddleBlock = 4;
// Rows of one middle or fine pass whose lower bounds are worked out together.
constexpr int kMiddleRowsPerPass = 2 * kMiddleReachB / kMiddleStep;
constexpr int kFineRowsPerPass = 2 * kFineReachB;
// The fine pass rules out whole rows with the bounds of aligned blocks of its row.
constexpr int kFineBlock = 16;
constexpr int kFineBlocks = (kFwdW + kFineBlock - 1) / kFineBlock;

// The range of u and v over a set of positions; not-a-number entries, which never win, are left
// out.
struct Bounds {
    double minU = std::numeric_limits<double>::infinity();
    double maxU = -std::numeric_limits<double>::infinity();
    double minV = std::numeric_limits<double>::infinity();
    double maxV = -std::numeric_limits<double>::infinity();

    void Include(double u, double v) {
        if (u < minU) minU = u;
        if (u > maxU) maxU = u;
        if (v < minV) minV = v;
        if (v > maxV) maxV = v;
    }
    // No distance of a position in the set is below this. Rounding is monotonic and symmetric,
    // so |fl(U - u)| >= max(0, fl(minU - u), fl(u - maxU)) for every U in the set, and the sum
    // keeps the order.
    double LowerBound(double u, double v) const {
        double du = std::max(std::max(minU - u, u - maxU), 0.0);
        double dv = std::max(std::max(minV - v, v - maxV), 0.0);
        return dv + du;
    }
    // The range over both sets (neither holds a not-a-number).
    Bounds Union(const Bounds& other) const {
        return Bounds{std::min(minU, other.minU), std::max(maxU, other.maxU),
                      std::min(minV, other.minV), std::max(maxV, other.maxV)};
    }
};

// The bounds of many sets side by side, one set per lane, so that the lower bounds of a run of
// rows come out of one loop without branches. Unused lanes hold empty sets.
template <int Lanes>
struct BoundsLanes {
    double minU[Lanes], maxU[Lanes], minV[Lanes], maxV[Lanes];

    void Clear() {
        for (int k = 0; k < Lanes; ++k) Set(k, Bounds{});
    }
    void Set(int k, const Bounds& bounds) {
        minU[k] = bounds.minU;
        maxU[k] = bounds.maxU;
        minV[k] = bounds.minV;
        maxV[k] = bounds.maxV;
    }
};

// out[k] = the lower bound over the union of lane first + k of x and of y, for k < Count.
template <int Count, int Lanes>
void LowerBoundsOfUnions(const BoundsLanes<Lanes>& x, const BoundsLanes<Lanes>& y, int first,
                         double u, double v, double* out) {
    for (int k = 0; k < Count; ++k) {
        Bounds both{std::min(x.minU[first + k], y.minU[first + k]),
                    std::max(x.maxU[first + k], y.maxU[first + k]),
                    std::min(x.minV[first + k], y.minV[first + k]),
                    std::max(x.maxV[first + k], y.maxV[first + k])};
        out[k] = both.LowerBound(u, v);
    }
}

double gCoarseU[kCoarseRows][kCoarseCols];
double gCoarseV[kCoarseRows][kCoarseCols];
BoundsLanes<kCoarseRows> gCoarseRow;
Bounds gCoarseBlock[kCoarseRows][kCoarseBlocks];
double gMiddleU[kMiddleRows][kMiddleCols];
double gMiddleV[kMiddleRows][kMiddleCols];
// [c] lane r: the middle row r's candidates c to c + kMiddleSpan - 1 (as far as the row goes).
BoundsLanes<kMiddleRows + kMiddleRowsPerPass> gMiddleWindow[kMiddleCols];
// [r][c]: the middle row r's candidates c to c + kMiddleBlock - 1.
Bounds gMiddleBlock[kMiddleRows][kMiddleCols];
// [k] lane b: positions a = 16 k to 16 k + 15 of row b of the forward tables.
BoundsLanes<kFwdH + kFineRowsPerPass> gFineBlock[kFineBlocks];

struct Best {
    int a = kSearchStartA;
    int b = kSearchStartB;
    double d = kSearchStartDistance;
};

void BuildMiddleRows(int begin, int end) {
    for (int r = begin; r < end; ++r) {
        for (int c = 0; c < kMiddleCols; ++c) {
            gMiddleU[r][c] = FwdU[c * kMiddleStep][r * kMiddleStep];
            gMiddleV[r][c] = FwdV[c * kMiddleStep][r * kMiddleStep];
        }
        for (int c = 0; c < kMiddleCols; ++c) {
            Bounds window;
            for (int k = c; k < c + kMiddleSpan && k < kMiddleCols; ++k) {
                window.Include(gMiddleU[r][k], gMiddleV[r][k]);
                if (k == c + kMiddleBlock - 1) gMiddleBlock[r][c] = window;
            }
            if (c + kMiddleBlock > kMiddleCols) gMiddleBlock[r][c] = window;
            gMiddleWindow[c].Set(r, window);
        }
    }
}

// Blocks begin to end - 1 of every row, reading the forward tables along b where they are
// contiguous.
void BuildFineBlocks(int begin, int end) {
    for (int k = begin; k < end; ++k) {
        auto& block = gFineBlock[k];
        block.Clear();
        for (int a = k * kFineBlock; a < (k + 1) * kFineBlock && a < kFwdW; ++a) {
            for (int b = 0; b < kFwdH; ++b) {
                double u = FwdU[a][b], v = FwdV[a][b];
                if (u < block.minU[b]) block.minU[b] = u;
                if (u > block.maxU[b]) block.maxU[b] = u;
                if (v < block.minV[b]) block.minV[b] = v;
                if (v > block.maxV[b]) block.maxV[b] = v;
            }
        }
    }
}

// The coarse pass keeps the first position in pass order (b outer, a inner) among those of the
// smallest distance, if that distance is below the start distance. Starting with the row of the
// hint usually finds a small distance at once, and most other candidates are then ruled out a
// block at a time.
void CoarsePass(double u, double v, Best& best, int& hintRow) {
    double smallest = best.d;
    int first = -1;  // pass-order index of the best so far; the start position beats every tie
    // Nothing in a set can beat the best so far, not even by a tie that comes first.
    auto ruledOut = [&](double bound, int firstIndex) {
        return bound > smallest || (bound == smallest && firstIndex > first);
    };
    auto scanRow = [&](int r) {
        for (int block = 0; block < kCoarseBlocks; ++block) {
            int c = block * kCoarseBlock;
            if (ruledOut(gCoarseBlock[r][block].LowerBound(u, v), r * kCoarseCols + c)) continue;
            for (int end = std::min(c + kCoarseBlock, kCoarseCols); c < end; ++c) {
                double d = SearchDistance(gCoarseU[r][c], gCoarseV[r][c], u, v);
                int index = r * kCoarseCols + c;
                if (d < smallest || (d == smallest && index < first)) {
                    smallest = d;
                    first = index;
                }
            }
        }
    };
    double rowBounds[kCoarseRows];
    LowerBoundsOfUnions<kCoarseRows>(gCoarseRow, gCoarseRow, 0, u, v, rowBounds);
    if (!ruledOut(rowBounds[hintRow], hintRow * kCoarseCols)) scanRow(hintRow);
    for (int r = 0; r < kCoarseRows; ++r) {
        if (r != hintRow && !ruledOut(rowBounds[r], r * kCoarseCols)) scanRow(r);
    }
    if (first < 0) return;
    hintRow = first / kCoarseCols;
    best = {first % kCoarseCols * kCoarseStep, hintRow * kCoarseStep, smallest};
}

// A pass over the full forward tables around the best position so far.
void Sweep(int step, int reachB, int reachA, double u, double v, Best& best) {
    for (int b = std::max(0, best.b - reachB); b < std::min(kFwdH, best.b + reachB); b += step) {
        for (int a = std::max(0, best.a - reachA); a < std::min(kFwdW, best.a + reachA);
             a += step) {
            double d = SearchDistance(FwdU[a][b], FwdV[a][b], u, v);
            if (d < best.d) best = {a, b, d};
        }
    }
}

// The fine pass: a row whose candidates (all within the blocks of its first and last one) cannot
// beat the best so far is passed over.
void FinePass(double u, double v, Best& best) {
    double bounds[kFineRowsPerPass];
    int boundsFrom = 0;  // the first row the bounds are for
    int boundsFor = -1;  // and the start of a
    for (int b = std::max(0, best.b - kFineReachB); b < std::min(kFwdH, best.b + kFineReachB);
         ++b) {
        int a = std::max(0, best.a - kFineReachA);
        int last = std::min(kFwdW, best.a + kFineReachA) - 1;
        if (last < a) continue;
        // Worked out again for the rows that follow whenever the best moves along a.
        if (a != boundsFor || b - boundsFrom >= kFineRowsPerPass) {
            LowerBoundsOfUnions<kFineRowsPerPass>(gFineBlock[a / kFineBlock],
                                                  gFineBlock[last / kFineBlock], b, u, v, bounds);
            boundsFrom = b;
            boundsFor = a;
        }
        if (bounds[b - boundsFrom] >= best.d) continue;
        for (; a < std::min(kFwdW, best.a + kFineReachA); ++a) {
            double d = SearchDistance(FwdU[a][b], FwdV[a][b], u, v);
            if (d < best.d) best = {a, b, d};
        }
    }
}

// The middle pass over the positions of every 5th row and column, which is all it visits when it
// starts on one of them (it does after any coarse result).
void MiddlePass(double u, double v, Best& best) {
    if (best.a % kMiddleStep != 0 || best.b % kMiddleStep != 0) {
        Sweep(kMiddleStep, kMiddleReachB, kMiddleReachA, u, v, best);
        return;
    }
    double bounds[kMiddleRowsPerPass];
    int boundsFrom = 0;  // the first row the bounds are for
    int boundsFor = -1;  // and the start of a
    for (int b = std::max(0, best.b - kMiddleReachB); b < std::min(kFwdH, best.b + kMiddleReachB);
         b += kMiddleStep) {
        int a = std::max(0, best.a - kMiddleReachA);
        const int r = b / kMiddleStep;
        const int a0c = a / kMiddleStep;
        if (a0c != boundsFor || r - boundsFrom >= kMiddleRowsPerPass) {
            LowerBoundsOfUnions<kMiddleRowsPerPass>(gMiddleWindow[a0c], gMiddleWindow[a0c], r, u, v,
                                                    bounds);
            boundsFrom = r;
            boundsFor = a0c;
        }
        if (bounds[r - boundsFrom] >= best.d) continue;
        // A block of candidates that cannot beat the best so far changes nothing, not even the
        // end of the row, which moves only with the best position.
        int c = a0c;
        while (a < std::min(kFwdW, best.a + kMiddleReachA)) {
            if (c % kMiddleBlock == a0c % kMiddleBlock &&
                gMiddleBlock[r][c].LowerBound(u, v) >= best.d) {
                a += kMiddleBlock * kMiddleStep;
                c += kMiddleBlock;
                continue;
            }
            double d = SearchDistance(gMiddleU[r][c], gMiddleV[r][c], u, v);
            if (d < best.d) best = {a, b, d};
            a += kMiddleStep;
            ++c;
        }
    }
}

Best Search(double u, double v, int& hintRow) {
    Best best;
    CoarsePass(u, v, best, hintRow);
    MiddlePass(u, v, best);
    FinePass(u, v, best);
    return best;
}

void InvertRows(int begin, int end) {
    const int nodesV = TableNodesV();
    for (int i = begin; i < end; ++i) {
        int hintRow = kCoarseRows / 2;
        for (int j = 0; j < nodesV; ++j) {
            Best best = Search(GridU[i], GridV[j], hintRow);
            StageX[i][j] = best.a - kFwdMargin;
            StageY[i][j] = best.b - kFwdMargin;
        }
    }
}

}  // namespace

void BuildSearchTables() {
    for (int r = 0; r < kCoarseRows; ++r) {
        Bounds row;
        for (int c = 0; c < kCoarseCols; ++c) {
            gCoarseU[r][c] = FwdU[c * kCoarseStep][r * kCoarseStep];
            gCoarseV[r][c] = FwdV[c * kCoarseStep][r * kCoarseStep];
            row.Include(gCoarseU[r][c], gCoarseV[r][c]);
        }
        gCoarseRow.Set(r, row);
        for (int block = 0; block < kCoarseBlocks; ++block) {
            Bounds bounds;
            for (int c = block * kCoarseBlock; c < (block + 1) * kCoarseBlock && c < kCoarseCols;
                 ++c)
                bounds.Include(gCoarseU[r][c], gCoarseV[r][c]);
            gCoarseBlock[r][block] = bounds;
        }
    }
    for (int c = 0; c < kMiddleCols; ++c) gMiddleWindow[c].Clear();
    ForEachChunkOnTwoThreads(kMiddleRows, 8, BuildMiddleRows);
    ForEachChunkOnTwoThreads(kFineBlocks, 4, BuildFineBlocks);
}

void NearestScreenPoint(double u, double v, double* x, double* y) {
    int hintRow = kCoarseRows / 2;
    Best best = Search(u, v, hintRow);
    *x = best.a - kFwdMargin;
    *y = best.b - kFwdMargin;
}

void InvertForwardModel() {
    ForEachChunkOnTwoThreads(TableNodesU(), 4, InvertRows);
}

}  // namespace padlink
