// Proven lower bounds of the search's distances over a set of forward predictions.
//
// Every bound here is exact in double arithmetic. For a prediction U <= maxU and a target
// u >= maxU, U - u rounds to -(u - U), and u - U >= u - maxU, so |fl(U - u)| >= fl(u - maxU)
// because rounding is monotonic; likewise below minU. The distance adds a non-negative term to
// each of the two, and a rounded sum of non-negative terms is never below either term. So when
// a bound is not below the best distance so far, no prediction of the set can replace it under
// the strictly-smaller rule. Not-a-number predictions, which never replace anything, are left
// out of the ranges.
#pragma once

#include <algorithm>
#include <limits>

namespace padlink {

// Whether every value of a range beginning at `low` lies at least `best` above the target.
inline bool AllAboveBy(double low, double target, double best) {
    return low - target >= best;
}

// Whether every value of a range ending at `high` lies at least `best` below the target.
inline bool AllBelowBy(double high, double target, double best) {
    return target - high >= best;
}

// The range of u and v over a set of predictions.
struct SearchBounds {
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
    void Include(const SearchBounds& other) {
        minU = std::min(minU, other.minU);
        maxU = std::max(maxU, other.maxU);
        minV = std::min(minV, other.minV);
        maxV = std::max(maxV, other.maxV);
    }
    // How far the predictions of the set lie at least from u along u, and from v along v.
    double SpanU(double u) const { return std::max(std::max(minU - u, u - maxU), 0.0); }
    double SpanV(double v) const { return std::max(std::max(minV - v, v - maxV), 0.0); }
    // No distance from (u, v) to a prediction of the set is below this.
    double LowerBound(double u, double v) const { return SpanV(v) + SpanU(u); }
};

}  // namespace padlink
