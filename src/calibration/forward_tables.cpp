// The forward tables: the forward model evaluated at every whole-number screen position.
#include "calibration/interpolation.h"
#include "calibration/mapping_tables.h"
#include "calibration/screen_search.h"
#include "calibration/two_workers.h"

namespace padlink {

namespace {

// The value sets the forward model interpolates across, one contiguous set per position, and the
// plans of the interpolation down the rows, one per b. With these the model at (a, b) is the same
// arithmetic as ForwardU and ForwardV, without working out the plans 900 000 times.
double gAcrossU[kFwdH][kMaxRefN];
double gAcrossV[kFwdH][kMaxRefN];
double gDownU[kFwdW][kMaxRefN];
double gDownV[kFwdW][kMaxRefN];
BlendPlan gPlanDown[kFwdH];

void GatherValueSets() {
    for (int b = 0; b < kFwdH; ++b) {
        for (int j = 0; j < MapWork.nx; ++j) {
            gAcrossU[b][j] = ColU[j][b];
            gAcrossV[b][j] = ColV[j][b];
        }
        gPlanDown[b] = MakeBlendPlan(MapWork.nodeY, MapWork.ny, b - kFwdMargin);
    }
    for (int a = 0; a < kFwdW; ++a) {
        for (int i = 0; i < MapWork.ny; ++i) {
            gDownU[a][i] = RowU[i][a];
            gDownV[a][i] = RowV[i][a];
        }
    }
}

void FillColumns(int begin, int end) {
    for (int a = begin; a < end; ++a) {
        BlendPlan across = MakeBlendPlan(MapWork.nodeX, MapWork.nx, a - kFwdMargin);
        for (int b = 0; b < kFwdH; ++b) {
            double pu = EvalBlendPlan(across, gAcrossU[b]);
            double qu = EvalBlendPlan(gPlanDown[b], gDownU[a]);
            FwdU[a][b] = (pu + qu) * 0.5;
            double pv = EvalBlendPlan(across, gAcrossV[b]);
            double qv = EvalBlendPlan(gPlanDown[b], gDownV[a]);
            FwdV[a][b] = (pv + qv) * 0.5;
        }
    }
}

}  // namespace

void BuildForwardTables() {
    GatherValueSets();
    ForEachChunkOnTwoThreads(kFwdW, 32, FillColumns);
    BuildSearchTables();
}

}  // namespace padlink
