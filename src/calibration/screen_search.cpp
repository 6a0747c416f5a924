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

constexpr int kCoarseRows = (kFwdH - 1) / kCoarseStep + 1;   // b = 0, 50, ... 800
constexpr int kCoarseCols = (kFwdW - 1) / kCoarseStep + 1;   // a = 0, 50, ... 1050
constexpr int kMiddleRows = (kFwdH - 1) / kMiddleStep + 1;   // b = 0, 5, ... 825
constexpr int kMiddleCols = (kFwdW - 1) / kMiddleStep + 1;   // a = 0, 5, ... 1080
constexpr int kMiddleSpan = 2 * kMiddleReachA / kMiddleStep;  // candidates of one middle row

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
        double du = std::max({0.0, minU - u, u - maxU});
        double dv = std::max({0.0, minV - v, v - maxV});
        return dv + du;
    }
};

double gCoarseU[kCoarseRows][kCoarseCols];
double gCoarseV[kCoarseRows][kCoarseCols];
Bounds gCoarseRow[kCoarseRows];
double gMiddleU[kMiddleRows][kMiddleCols];
double gMiddleV[kMiddleRows][kMiddleCols];
// [r][c]: the middle row r's candidates c to c + kMiddleSpan - 1 (as far as the row goes).
Bounds gMiddleWindow[kMiddleRows][kMiddleCols];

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
            for (int k = c; k < c + kMiddleSpan && k < kMiddleCols; ++k)
                window.Include(gMiddleU[r][k], gMiddleV[r][k]);
            gMiddleWindow[r][c] = window;
        }
    }
}

// The coarse pass keeps the first position in pass order (b outer, a inner) among those of the
// smallest distance, if that distance is below the start distance. Starting with the row of the
// hint usually finds a small distance at once, and most other rows are then skipped.
void CoarsePass(double u, double v, Best& best, int& hintRow) {
    double smallest = best.d;
    int first = -1;  // pass-order index of the best so far; the start position beats every tie
    auto scanRow = [&](int r) {
        double bound = gCoarseRow[r].LowerBound(u, v);
        if (bound > smallest || (bound == smallest && r * kCoarseCols > first)) return;
        for (int c = 0; c < kCoarseCols; ++c) {
            double d = SearchDistance(gCoarseU[r][c], gCoarseV[r][c], u, v);
            int index = r * kCoarseCols + c;
            if (d < smallest || (d == smallest && index < first)) {
                smallest = d;
                first = index;
            }
        }
    };
    scanRow(hintRow);
    for (int r = 0; r < kCoarseRows; ++r) {
        if (r != hintRow) scanRow(r);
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

// The middle pass over the positions of every 5th row and column, which is all it visits when it
// starts on one of them (it does after any coarse result).
void MiddlePass(double u, double v, Best& best) {
    if (best.a % kMiddleStep != 0 || best.b % kMiddleStep != 0) {
        Sweep(kMiddleStep, kMiddleReachB, kMiddleReachA, u, v, best);
        return;
    }
    for (int b = std::max(0, best.b - kMiddleReachB); b < std::min(kFwdH, best.b + kMiddleReachB);
         b += kMiddleStep) {
        int a = std::max(0, best.a - kMiddleReachA);
        const int r = b / kMiddleStep;
        if (gMiddleWindow[r][a / kMiddleStep].LowerBound(u, v) >= best.d) continue;
        for (; a < std::min(kFwdW, best.a + kMiddleReachA); a += kMiddleStep) {
            double d = SearchDistance(gMiddleU[r][a / kMiddleStep], gMiddleV[r][a / kMiddleStep],
                                      u, v);
            if (d < best.d) best = {a, b, d};
        }
    }
}

Best Search(double u, double v, int& hintRow) {
    Best best;
    CoarsePass(u, v, best, hintRow);
    MiddlePass(u, v, best);
    Sweep(kFineStep, kFineReachB, kFineReachA, u, v, best);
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
        gCoarseRow[r] = row;
    }
    ForEachChunkOnTwoThreads(kMiddleRows, 8, BuildMiddleRows);
}

void NearestScreenPoint(double u, double v, double* x, double* y) {
    int hintRow = kCoarseRows / 2;
    Best best = Search(u, v, hintRow);
    *x = best.a - kFwdMargin;
    *y = best.b - kFwdMargin;
}

void InvertForwardModel() { ForEachChunkOnTwoThreads(TableNodesU(), 4, InvertRows); }

}  // namespace padlink
