// The middle and the fine pass: every 5th and then every position around the best so far.
//
// Both visit rows in order and, in each row, positions from where the best so far stood when the
// row began, to where it stands now. Positions that provably cannot replace the best (see
// screen_search_bounds.h) are passed over without being visited: the plain pass would leave
// everything as it was there, the ends of its loops included, since those move only with the best
// position. So a pass skips its front rows while the largest v of them and of every row before
// lies too far below the target, ends at the first row from which on no row comes near enough
// in v, and passes over any row whose bounds rule it out. In the same way a middle row begins
// after the positions whose u lies, with that of every position before, too far below the target
// and ends where every u from there on lies too far above it.
#include <algorithm>

#include "tables/screen_search_passes.h"

namespace padlink {

namespace {

// The middle pass's reach in middle positions.
constexpr int kMiddleReachRows = kMiddleReachB / kMiddleStep;
constexpr int kMiddleReachCols = kMiddleReachA / kMiddleStep;

// The first k of begin to end - 1 that ruledOut(k) does not hold for, when it holds for a front
// part of them only. Few are ruled out before the answer, and a plain walk costs one jump
// mispredicted at its end; a halving would cost a chain of dependent loads.
template <typename RuledOut>
int FirstNotRuledOut(int begin, int end, RuledOut ruledOut) {
    while (begin < end && ruledOut(begin)) ++begin;
    return begin;
}

// The same, walking from a guess: ruledOut holds before the answer and not from there on.
template <typename RuledOut>
int FirstNotRuledOutFrom(int guess, int begin, int end, RuledOut ruledOut) {
    guess = std::clamp(guess, begin, end);
    if (guess > begin && !ruledOut(guess - 1)) {
        do --guess;
        while (guess > begin && !ruledOut(guess - 1));
        return guess;
    }
    return FirstNotRuledOut(guess, end, ruledOut);
}

// A pass over the full forward tables around the best position so far, as plain as it is
// defined: the middle pass takes it when it does not start on a middle position.
void Sweep(int step, int reachB, int reachA, double u, double v, SearchBest& best) {
    for (int b = std::max(0, best.b - reachB); b < std::min(kFwdH, best.b + reachB); b += step) {
        for (int a = std::max(0, best.a - reachA); a < std::min(kFwdW, best.a + reachA);
             a += step) {
            double d = SearchDistance(tables.FwdU[a][b], tables.FwdV[a][b], u, v);
            if (d < best.d) best = {a, b, d};
        }
    }
}

// Middle row r from position c on, whose window's v distances are all at least dv. The row's u
// values add to that: the rounded sum of the two lower bounds is a lower bound of the distance.
// The row begins where it began in the search before, as a guess (`first`, updated). Returns
// whether a position replaced the best (bestC, smallest).
bool MiddleRow(int r, int c, double u, double v, double dv, short& first, int& bestC,
               double& smallest) {
    const double* rowU = searchTables.SearchMiddleU[r];
    const double* rowV = searchTables.SearchMiddleV[r];
    const double* frontU = searchTables.SearchMiddleFrontMaxU[r];
    const double* restU = searchTables.SearchMiddleRestMinU[r];
    const int windowEnd = c + kMiddleSpan;
    int end = std::min(kMiddleCols, bestC + kMiddleReachCols);
    const double start = smallest;
    c = FirstNotRuledOutFrom(first, c, end, [&](int k) { return dv + (u - frontU[k]) >= start; });
    first = static_cast<short>(c);
    // Nothing from c to the end can replace the best, and so the end stays where it is; the
    // window's v bound holds as long as the end lies within the window.
    double bound = dv;
    bool found = false;
    for (; c < end; ++c) {
        if (bound + (restU[c] - u) >= smallest) break;
        double d = SearchDistance(rowU[c], rowV[c], u, v);
        if (d < smallest) {
            smallest = d;
            bestC = c;
            found = true;
            end = std::min(kMiddleCols, c + kMiddleReachCols);
            if (end > windowEnd) bound = 0.0;
        }
    }
    return found;
}

}  // namespace

void MiddlePass(double u, double v, SearchBest& start, SearchHints& hints) {
    if (start.a % kMiddleStep != 0 || start.b % kMiddleStep != 0) {
        Sweep(kMiddleStep, kMiddleReachB, kMiddleReachA, u, v, start);
        return;
    }
    // b = 5 r from max(0, best b - 100) while below min(828, best b + 100); in each row a = 5 c
    // from max(0, best a - 50) while below min(1084, best a + 50). The ends move with the best
    // only.
    int bestC = start.a / kMiddleStep, bestR = start.b / kMiddleStep;
    double smallest = start.d;
    int rowEnd = std::min(kMiddleRows, bestR + kMiddleReachRows);
    int c = std::max(0, bestC - kMiddleReachCols);
    // Each row's positions lie within the window from c unless one of them replaces the best.
    const RowBounds* window = searchTables.SearchMiddleWindow[c];
    int r = hints.middleRow =
        FirstNotRuledOutFrom(hints.middleRow, std::max(0, bestR - kMiddleReachRows), rowEnd,
                             [&](int k) { return AllBelowBy(window[k].frontMaxV, v, smallest); });
    for (; r < rowEnd; ++r) {
        const RowBounds& row = window[r];
        if (AllAboveBy(row.restMinV, v, smallest)) break;
        double dv = row.row.SpanV(v);
        if (dv + row.row.SpanU(u) >= smallest) continue;
        if (MiddleRow(r, c, u, v, dv, hints.middleFirst[r], bestC, smallest)) {
            bestR = r;
            rowEnd = std::min(kMiddleRows, bestR + kMiddleReachRows);
            c = std::max(0, bestC - kMiddleReachCols);
            window = searchTables.SearchMiddleWindow[c];
        }
    }
    start = {bestC * kMiddleStep, bestR * kMiddleStep, smallest};
}

void FinePass(double u, double v, SearchBest& best) {
    // Each row's positions lie within first to last unless one of them replaces the best, and so
    // within the blocks of these two. The ends of both loops move with the best only.
    int bestA = best.a, bestB = best.b;
    double smallest = best.d;
    int first = std::max(0, bestA - kFineReachA);
    int end = std::min(kFwdW, bestA + kFineReachA);
    int rowEnd = std::min(kFwdH, bestB + kFineReachB);
    const RowBounds* x = searchTables.SearchFineBlock[first / kFineBlock];
    const RowBounds* y =
        searchTables.SearchFineBlock[(std::min(first + kFineSpan, kFwdW) - 1) / kFineBlock];
    int b = FirstNotRuledOut(std::max(0, bestB - kFineReachB), rowEnd, [&](int k) {
        return AllBelowBy(std::max(x[k].frontMaxV, y[k].frontMaxV), v, smallest);
    });
    for (; b < rowEnd; ++b) {
        if (AllAboveBy(std::min(x[b].restMinV, y[b].restMinV), v, smallest)) break;
        SearchBounds row = x[b].row;
        row.Include(y[b].row);
        if (row.LowerBound(u, v) >= smallest) continue;
        int at = -1;
        for (int a = first; a < end; ++a) {
            double d = SearchDistance(tables.FwdU[a][b], tables.FwdV[a][b], u, v);
            if (d < smallest) {
                smallest = d;
                at = a;
                end = std::min(kFwdW, a + kFineReachA);
            }
        }
        if (at >= 0) {
            bestA = at;
            bestB = b;
            rowEnd = std::min(kFwdH, bestB + kFineReachB);
            first = std::max(0, bestA - kFineReachA);
            x = searchTables.SearchFineBlock[first / kFineBlock];
            y = searchTables.SearchFineBlock[(std::min(first + kFineSpan, kFwdW) - 1) / kFineBlock];
        }
    }
    best = {bestA, bestB, smallest};
}

}  // namespace padlink
