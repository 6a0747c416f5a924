// The mapping tables: storage, the working set, the profiles, the forward model and the build.
#include "calibration/tables/mapping_tables.h"

#include <cmath>
#include <cstring>

#include "calibration/tables/interpolation.h"
#include "platform/platform.h"

namespace padlink {

// Turns the calibration points into lookup tables that map between screen and sensor coordinates.
// CopyWorkingSet freezes the grid and points in MapWork, the profile builders interpolate them
// along rows and columns, and ForwardU and ForwardV average the two profiles into a prediction.
// BuildMaps runs the whole chain and finishes by copying the staged maps over the live ones. The
// steps share these global arrays, so their order matters.
double RowU[kMaxRefN][kFwdW] = {};
double RowV[kMaxRefN][kFwdW] = {};
double ColU[kMaxRefN][kFwdH] = {};
double ColV[kMaxRefN][kFwdH] = {};
double FwdU[kFwdW][kFwdH] = {};
double FwdV[kFwdW][kFwdH] = {};
double GridU[kMaxNodes] = {};
double GridV[kMaxNodes] = {};
double StageX[kMaxNodes][kMaxNodes] = {};
double StageY[kMaxNodes][kMaxNodes] = {};
double MapX[kMaxNodes][kMaxNodes] = {};
double MapY[kMaxNodes][kMaxNodes] = {};
MapWorkingSet MapWork;

namespace {

int ClampInt(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

// Table index of a screen coordinate; coordinates beyond the model read its border entries.
int ForwardIndex(double coordinate, int size) {
    // Truncation goes toward zero, so -0.7 and 0.7 share the entry at kFwdMargin.
    double index = std::trunc(coordinate) + kFwdMargin;
    // The negated test also sends a not-a-number to entry 0. Range checks stay in double because
    // converting an out-of-range value to int is undefined.
    if (!(index >= 0.0)) return 0;
    if (index >= size) return size - 1;
    return static_cast<int>(index);
}

// Averages two estimates, each exact along one axis and truncated along the other. For x=10.6,
// y=20.3, p interpolates at 10.6 between column profiles read at y=20, and q at 20.3 between row
// profiles read at x=10.
double ForwardModel(const double (*col)[kFwdH], const double (*row)[kFwdW], double x, double y) {
    int a = ForwardIndex(x, kFwdW);
    int b = ForwardIndex(y, kFwdH);
    double across[kMaxRefN];
    for (int j = 0; j < MapWork.nx; ++j) across[j] = col[j][b];
    double p = BlendInterp(MapWork.nodeX, across, MapWork.nx, x);
    double down[kMaxRefN];
    for (int i = 0; i < MapWork.ny; ++i) down[i] = row[i][a];
    double q = BlendInterp(MapWork.nodeY, down, MapWork.ny, y);
    return (p + q) * 0.5;
}

void BuildRowProfile(const double* points, double (*row)[kFwdW]) {
    for (int i = 0; i < MapWork.ny; ++i) {
        const double* values = points + i * MapWork.nx;
        for (int a = 0; a < kFwdW; ++a)
            row[i][a] = BlendInterp(MapWork.nodeX, values, MapWork.nx, a - kFwdMargin);
    }
}

// Points are stored row by row, so a column is gathered with stride nx first: with nx=5, row 2 of
// column 3 is point 13.
void BuildColumnProfile(const double* points, double (*col)[kFwdH]) {
    for (int j = 0; j < MapWork.nx; ++j) {
        double values[kMaxRefN];
        for (int i = 0; i < MapWork.ny; ++i) values[i] = points[i * MapWork.nx + j];
        for (int b = 0; b < kFwdH; ++b)
            col[j][b] = BlendInterp(MapWork.nodeY, values, MapWork.ny, b - kFwdMargin);
    }
}

}  // namespace

int TableNodesU() {
    return ClampInt(NodesU, 0, kMaxNodes);
}
int TableNodesV() {
    return ClampInt(NodesV, 0, kMaxNodes);
}

double ForwardU(double x, double y) {
    return ForwardModel(ColU, RowU, x, y);
}
double ForwardV(double x, double y) {
    return ForwardModel(ColV, RowV, x, y);
}

// Reads the reference grid, so that must be laid out beforehand.
void CopyWorkingSet() {
    MapWorkingSet work;
    work.nx = ClampInt(refNx, 0, kMaxRefN);
    work.ny = ClampInt(refNy, 0, kMaxRefN);
    for (int i = 0; i < kMaxRefN; ++i) {
        work.nodeX[i] = RefUnitX[i];
        work.nodeY[i] = RefUnitY[i];
    }
    // A grid of more points than the calibration holds reads zeros for the missing ones.
    int points = work.nx * work.ny < kMaxCalPoints ? work.nx * work.ny : kMaxCalPoints;
    for (int k = 0; k < points; ++k) {
        work.u[k] = UlB[k];
        work.v[k] = VlB[k];
    }
    MapWork = work;

    // The 64-bit running sum gives node i the position i times the cell size.
    long long u = 0;
    for (int i = 0; i < TableNodesU(); ++i, u += CellU) GridU[i] = static_cast<double>(u);
    long long v = 0;
    for (int j = 0; j < TableNodesV(); ++j, v += CellV) GridV[j] = static_cast<double>(v);
}

void BuildRowProfiles() {
    BuildRowProfile(MapWork.u, RowU);
    BuildRowProfile(MapWork.v, RowV);
}

void BuildColumnProfiles() {
    BuildColumnProfile(MapWork.u, ColU);
    BuildColumnProfile(MapWork.v, ColV);
}

// Copies just the nodes in use; entries beyond them keep their earlier values.
void MakeMapsLive() {
    int nodesV = TableNodesV();
    for (int i = 0; i < TableNodesU(); ++i) {
        std::memcpy(MapX[i], StageX[i], nodesV * sizeof(double));
        std::memcpy(MapY[i], StageY[i], nodesV * sizeof(double));
    }
}

void BuildMaps() {
    CopyWorkingSet();
    Plat().DebugOut("CTB: 11");
    BuildRowProfiles();
    Plat().DebugOut("12");
    BuildColumnProfiles();
    Plat().DebugOut("13");
    BuildForwardTables();
    Plat().DebugOut("14");
    InvertForwardModel();
    MakeMapsLive();
}

}  // namespace padlink
