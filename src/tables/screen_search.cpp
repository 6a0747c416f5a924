// The inverse search from sensor to screen, and the inversion of the forward model with it.
//
// The sensor nodes are independent of each other; the columns of nodes are shared between the
// two cores, and each column orders the coarse positions once for all its nodes.
#include "tables/screen_search.h"

#include "tables/mapping_tables.h"
#include "tables/screen_search_passes.h"
#include "tables/two_workers.h"

namespace padlink {

namespace {

SearchBest Search(const CoarseOrder& order, double u, double v, SearchHints& hints) {
    SearchBest best;
    CoarsePass(order, v, best);
    MiddlePass(u, v, best, hints);
    FinePass(u, v, best);
    return best;
}

void InvertColumns(int begin, int end) {
    const int nodesV = TableNodesV();
    CoarseOrder order;
    for (int i = begin; i < end; ++i) {
        OrderCoarse(tables.GridU[i], order);
        SearchHints hints;
        for (int j = 0; j < nodesV; ++j) {
            SearchBest best = Search(order, tables.GridU[i], tables.GridV[j], hints);
            tables.StageX[i][j] = best.a - kFwdMargin;
            tables.StageY[i][j] = best.b - kFwdMargin;
        }
    }
}

}  // namespace

void NearestScreenPoint(double u, double v, double* x, double* y) {
    CoarseOrder order;
    OrderCoarse(u, order);
    SearchHints hints;
    SearchBest best = Search(order, u, v, hints);
    *x = best.a - kFwdMargin;
    *y = best.b - kFwdMargin;
}

void InvertForwardModel() {
    // A column at a time: columns cost alike, and the two cores finish within one column of each
    // other.
    ForEachChunkOnTwoThreads(TableNodesU(), 1, InvertColumns);
}

}  // namespace padlink
