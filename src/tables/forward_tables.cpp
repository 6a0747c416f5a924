// The forward tables: the forward model evaluated at every whole-number screen position.
//
// The model at (a, b) is the mean of two interpolations: across the columns, whose plan depends
// on a only and whose values (ColU, ColV at b) on b only, and down the rows, whose plan depends on
// b only and whose values (RowU, RowV at a) on a only. So each interpolation runs over many value
// sets with one plan: the one across along b, the one down along a, a block of positions at a
// time. The arithmetic per position is exactly ForwardU's and ForwardV's.
#include "tables/interpolation.h"
#include "tables/interpolation_run.h"
#include "tables/mapping_tables.h"
#include "tables/screen_search.h"
#include "tables/two_workers.h"

namespace padlink {

namespace {

// Positions a taken together by the interpolation down the rows.
constexpr int kBlockA = 32;

// The plans of the interpolation down the rows, one per b.
BlendPlan gPlanDown[kFwdH];

void MakeDownPlans() {
    for (int b = 0; b < kFwdH; ++b)
        gPlanDown[b] = MakeBlendPlan(tables.MapWork.nodeY, tables.MapWork.ny, b - kFwdMargin);
}

// The interpolation down the rows for positions a0 to a1 - 1 of every row, into the tables.
void FillDown(int a0, int a1, const double (*row)[kFwdW], double (*fwd)[kFwdH]) {
    const double* values[kMaxRefN];
    for (int i = 0; i < tables.MapWork.ny; ++i) values[i] = row[i] + a0;
    double q[kBlockA];
    for (int b = 0; b < kFwdH; ++b) {
        EvalBlendPlanRun(gPlanDown[b], values, tables.MapWork.ny, a1 - a0, q);
        for (int a = a0; a < a1; ++a) fwd[a][b] = q[a - a0];
    }
}

// The interpolation across the columns at a, along every b, made into the mean with the one down
// the rows that the table already holds.
void FillAcross(int a, const double (*col)[kFwdH], double (*fwd)[kFwdH]) {
    BlendPlan across = MakeBlendPlan(tables.MapWork.nodeX, tables.MapWork.nx, a - kFwdMargin);
    const double* values[kMaxRefN];
    for (int j = 0; j < tables.MapWork.nx; ++j) values[j] = col[j];
    double p[kFwdH];
    EvalBlendPlanRun(across, values, tables.MapWork.nx, kFwdH, p);
    for (int b = 0; b < kFwdH; ++b) fwd[a][b] = (p[b] + fwd[a][b]) * 0.5;
}

void FillColumns(int begin, int end) {
    for (int a0 = begin; a0 < end; a0 += kBlockA) {
        int a1 = a0 + kBlockA < end ? a0 + kBlockA : end;
        FillDown(a0, a1, tables.RowU, tables.FwdU);
        FillDown(a0, a1, tables.RowV, tables.FwdV);
        for (int a = a0; a < a1; ++a) {
            FillAcross(a, tables.ColU, tables.FwdU);
            FillAcross(a, tables.ColV, tables.FwdV);
        }
    }
}

}  // namespace

void BuildForwardTables() {
    MakeDownPlans();
    // Chunks of one block each: the last ones end close together on both cores.
    ForEachChunkOnTwoThreads(kFwdW, kBlockA, FillColumns);
    BuildSearchTables();
}

}  // namespace padlink
