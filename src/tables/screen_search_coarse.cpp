// The coarse pass: every 50th position of the forward tables, the first in pass order among those
// of the smallest distance below the start distance.
//
// The distance is |FwdV - v| + |FwdU - u|, and the second term is the same for every target of a
// sensor column. With the positions ordered by it, a pass stops at the first bucket whose
// smallest u distance is above the best distance so far: the rounded sum of two non-negative
// terms is never below either, so nothing from there on can beat the best or tie with it.
#include <cmath>

#include "tables/screen_search_passes.h"

namespace padlink {

void OrderCoarse(double u, CoarseOrder& order) {
    constexpr int kBuckets = CoarseOrder::kBuckets;
    double du[kCoarseCount];
    double low = std::numeric_limits<double>::infinity();
    double high = 0.0;
    for (int p = 0; p < kCoarseCount; ++p) {
        du[p] = std::fabs(searchTables.SearchCoarseU[p] - u);
        // An infinite or not-a-number distance never beats the start distance: left out.
        if (!std::isfinite(du[p])) continue;
        if (du[p] < low) low = du[p];
        if (du[p] > high) high = du[p];
    }
    // Buckets of equal width from the smallest distance; any width keeps the buckets in order,
    // because the bucket number never decreases as the distance grows.
    const double width = (high - low) / kBuckets;
    const bool oneBucket = !(width > 0.0) || !std::isfinite(width);
    short bucket[kCoarseCount];
    int size[kBuckets] = {};
    for (int p = 0; p < kCoarseCount; ++p) {
        if (!std::isfinite(du[p])) {
            bucket[p] = -1;
            continue;
        }
        int q = oneBucket ? 0 : static_cast<int>((du[p] - low) / width);
        bucket[p] = static_cast<short>(q < kBuckets ? q : kBuckets - 1);
        ++size[bucket[p]];
    }
    int next[kBuckets];
    int end = 0;
    for (int q = 0; q < kBuckets; ++q) {
        next[q] = end;
        end += size[q];
        order.bucketEnd[q] = end;
        order.bucketMinDu[q] = std::numeric_limits<double>::infinity();
    }
    order.count = end;
    for (int p = 0; p < kCoarseCount; ++p) {
        if (bucket[p] < 0) continue;
        int k = next[bucket[p]]++;
        order.du[k] = du[p];
        order.v[k] = searchTables.SearchCoarseV[p];
        order.index[k] = static_cast<short>(p);
        if (du[p] < order.bucketMinDu[bucket[p]]) order.bucketMinDu[bucket[p]] = du[p];
    }
}

void CoarsePass(const CoarseOrder& order, double v, SearchBest& best) {
    double smallest = best.d;
    int first = -1;  // pass-order index of the best so far; the start position wins every tie
    int k = 0;
    for (int q = 0; q < CoarseOrder::kBuckets; ++q) {
        const int end = order.bucketEnd[q];
        if (k == end) continue;
        if (order.bucketMinDu[q] > smallest) break;
        for (; k < end; ++k) {
            // SearchDistance with its second term worked out beforehand.
            double d = std::fabs(order.v[k] - v) + order.du[k];
            int index = order.index[k];
            if (d < smallest || (d == smallest && index < first)) {
                smallest = d;
                first = index;
            }
        }
    }
    if (first < 0) return;
    best = {first % kCoarseCols * kCoarseStep, first / kCoarseCols * kCoarseStep, smallest};
}

}  // namespace padlink
