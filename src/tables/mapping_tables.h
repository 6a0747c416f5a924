// The mapping tables: the forward model from screen to sensor and its inversion into MapX, MapY.
#pragma once

#include "settings/product_def.h"
#include "tables/cal_record.h"
#include "tables/reference_grid.h"

namespace padlink {

// The forward model covers x from -30 to 1053 and y from -30 to 797 in reference units: index a
// stands for x = a - 30, index b for y = b - 30.
inline constexpr int kFwdMargin = 30;
inline constexpr int kFwdW = 1024 + 2 * kFwdMargin;  // 1084
inline constexpr int kFwdH = 768 + 2 * kFwdMargin;   // 828

// The calibration the build interpolates from, copied at its start: the forward model keeps
// answering for that calibration until the next build.
struct MapWorkingSet {
    int nx = 0;
    int ny = 0;
    double nodeX[kMaxRefN] = {};
    double nodeY[kMaxRefN] = {};
    double u[kMaxRefN * kMaxRefN] = {};
    double v[kMaxRefN * kMaxRefN] = {};
};

struct MappingTables {
    double RowU[kMaxRefN][kFwdW];  // [i][a]: u along reference row i
    double RowV[kMaxRefN][kFwdW];
    double ColU[kMaxRefN][kFwdH];  // [j][b]: u along reference column j
    double ColV[kMaxRefN][kFwdH];
    double FwdU[kFwdW][kFwdH];  // [a][b]: predicted sensor u of screen point (a - 30, b - 30)
    double FwdV[kFwdW][kFwdH];
    double GridU[kMaxNodes];  // [i] = i * CellU
    double GridV[kMaxNodes];
    double StageX[kMaxNodes][kMaxNodes];  // the inversion before it is made live
    double StageY[kMaxNodes][kMaxNodes];
    double MapX[kMaxNodes][kMaxNodes];  // [i][j]: screen x of sensor node (i CellU, j CellV)
    double MapY[kMaxNodes][kMaxNodes];
    MapWorkingSet MapWork;

    // Back to all zeros, as at process start; in place, the tables being tens of megabytes.
    void Reset();
};
// Process-wide: the reader maps through MapX, MapY while the worker threads build the rest.
extern MappingTables tables;

// The forward model at a whole-number screen position in reference units; valid after a build.
double ForwardU(double x, double y);
double ForwardV(double x, double y);

// The screen position (reference units) whose forward prediction lies nearest the sensor
// position (u, v), by the coarse-to-fine search over the forward tables. Valid after a build.
void NearestScreenPoint(double u, double v, double* x, double* y);

// Builds every table from the active calibration and makes MapX, MapY live at the end.
void BuildMaps();

// The stages of the build, in order (BuildMaps runs them all).
void CopyWorkingSet();       // working set, GridU, GridV
void BuildRowProfiles();     // RowU, RowV
void BuildColumnProfiles();  // ColU, ColV
void BuildForwardTables();   // FwdU, FwdV and the search's own tables
void InvertForwardModel();   // StageX, StageY
void MakeMapsLive();         // StageX, StageY into MapX, MapY
// NodesU and NodesV as far as the tables hold them.
int TableNodesU();
int TableNodesV();

}  // namespace padlink
