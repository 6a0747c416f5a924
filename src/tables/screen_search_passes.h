// The three passes of the coarse-to-fine search from a sensor position to the screen.
//
// The result is defined by the plain search: the coarse pass over every 50th position, then the
// middle pass over every 5th and the fine pass over every position around the best so far, each
// replacing the best only by a strictly smaller distance and working out the end of its loops
// from the best so far. The passes here give exactly that result; they only leave out positions
// that provably cannot replace the best (see screen_search_bounds.h).
#pragma once

#include "tables/screen_search_tables.h"
#include "tables/search_distance.h"

namespace padlink {

// The best position so far (forward table indices) and its distance.
struct SearchBest {
    int a = kSearchStartA;
    int b = kSearchStartB;
    double d = kSearchStartDistance;
};

// The coarse positions ordered by how far their u lies from one target u, for every target v of
// a sensor column. Within a bucket the order is the pass order; from bucket to bucket the u
// distances never decrease.
struct CoarseOrder {
    static constexpr int kBuckets = 64;
    int count = 0;                      // positions with a finite u distance
    int bucketEnd[kBuckets] = {};       // entries of bucket q end here
    double bucketMinDu[kBuckets] = {};  // the smallest u distance in bucket q
    double du[kCoarseCount];            // |FwdU - u|
    double v[kCoarseCount];             // FwdV
    short index[kCoarseCount];          // pass-order index
};

// What one search leaves for the next one of the same sensor column, whose target lies close by:
// guesses only, which change how fast a search finds its result, never the result.
struct SearchHints {
    int middleRow = 0;  // the first middle row that was not passed over
    // [r]: the first position of middle row r that was not passed over
    short middleFirst[kMiddleRows] = {};
};

void OrderCoarse(double u, CoarseOrder& order);
void CoarsePass(const CoarseOrder& order, double v, SearchBest& best);
void MiddlePass(double u, double v, SearchBest& best, SearchHints& hints);
void FinePass(double u, double v, SearchBest& best);

}  // namespace padlink
