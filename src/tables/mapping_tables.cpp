// The mapping tables: storage, the working set, the profiles, the forward model and the build.
#include "tables/mapping_tables.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/platform.h"
#include "tables/interpolation.h"
#include "tables/two_workers.h"

namespace padlink {

// Turns the calibration points into the tables that map sensor positions to the screen. BuildMaps
// runs the stages in a fixed order, because each reads what earlier ones left in this shared
// object: the working set, the profiles along rows and columns, the forward tables, the inversion,
// and the copy that makes it live. ForwardU and ForwardV work from the working set and the
// profiles alone, so they need those stages to have run.
MappingTables tables;

void MappingTables::Reset() {
    // Plain numbers only, for which all bits zero is the value zero.
    static_assert(std::is_trivially_copyable_v<MappingTables>);
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

namespace {

int ClampInt(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

// Table index of a screen coordinate; coordinates beyond the model read its border entries.
int ForwardIndex(double coordinate, int size) {
    double index = std::trunc(coordinate) + kFwdMargin;
    // Written as a negation so that not-a-number also ends at index 0. Both limits are tested on
    // the double, because converting a value outside int's range is undefined. A coordinate of
    // -0.7 truncates to 0 and gives index 30.
    if (!(index >= 0.0)) return 0;
    if (index >= size) return size - 1;
    return static_cast<int>(index);
}

double ForwardModel(const double (*col)[kFwdH], const double (*row)[kFwdW], double x, double y) {
    int a = ForwardIndex(x, kFwdW);
    int b = ForwardIndex(y, kFwdH);
    // The profiles are read at truncated positions, but the blend uses x and y as given: for
    // (100.7, 50.2) the columns are read at index 80 and then interpolated at 100.7.
    double across[kMaxRefN];
    for (int j = 0; j < tables.MapWork.nx; ++j) across[j] = col[j][b];
    double p = BlendInterp(tables.MapWork.nodeX, across, tables.MapWork.nx, x);
    double down[kMaxRefN];
    for (int i = 0; i < tables.MapWork.ny; ++i) down[i] = row[i][a];
    double q = BlendInterp(tables.MapWork.nodeY, down, tables.MapWork.ny, y);
    return (p + q) * 0.5;
}

// The points lie row by row, nx to a row, so with nx = 5 row 2 starts at point 10. Positions
// outside the nodes are extrapolated.
void BuildRowProfile(const double* points, double (*row)[kFwdW]) {
    for (int i = 0; i < tables.MapWork.ny; ++i) {
        const double* values = points + i * tables.MapWork.nx;
        for (int a = 0; a < kFwdW; ++a)
            row[i][a] =
                BlendInterp(tables.MapWork.nodeX, values, tables.MapWork.nx, a - kFwdMargin);
    }
}

void BuildColumnProfile(const double* points, double (*col)[kFwdH]) {
    for (int j = 0; j < tables.MapWork.nx; ++j) {
        double values[kMaxRefN];
        // A column's points lie nx apart, so they are gathered into a contiguous array for
        // BlendInterp.
        for (int i = 0; i < tables.MapWork.ny; ++i) values[i] = points[i * tables.MapWork.nx + j];
        for (int b = 0; b < kFwdH; ++b)
            col[j][b] =
                BlendInterp(tables.MapWork.nodeY, values, tables.MapWork.ny, b - kFwdMargin);
    }
}

}  // namespace

// The clamp keeps loops over the nodes inside the tables' fixed dimensions; a negative count
// becomes 0 and they do nothing.
int TableNodesU() {
    return ClampInt(geometry.NodesU, 0, kMaxNodes);
}
int TableNodesV() {
    return ClampInt(geometry.NodesV, 0, kMaxNodes);
}

double ForwardU(double x, double y) {
    return ForwardModel(tables.ColU, tables.RowU, x, y);
}
double ForwardV(double x, double y) {
    return ForwardModel(tables.ColV, tables.RowV, x, y);
}

void CopyWorkingSet() {
    // Starts zeroed by its initialisers, so nothing of an earlier, larger grid survives the
    // assignment to MapWork.
    MapWorkingSet work;
    work.nx = ClampInt(grid.refNx, 0, kMaxRefN);
    work.ny = ClampInt(grid.refNy, 0, kMaxRefN);
    for (int i = 0; i < kMaxRefN; ++i) {
        work.nodeX[i] = grid.RefUnitX[i];
        work.nodeY[i] = grid.RefUnitY[i];
    }
    // A grid of more points than the calibration holds reads zeros for the missing ones.
    int points = work.nx * work.ny < kMaxCalPoints ? work.nx * work.ny : kMaxCalPoints;
    for (int k = 0; k < points; ++k) {
        work.u[k] = activeCal.UlB[k];
        work.v[k] = activeCal.VlB[k];
    }
    tables.MapWork = work;

    // Summed in 64 bits, so large cell sizes do not overflow an int on the way.
    long long u = 0;
    for (int i = 0; i < TableNodesU(); ++i, u += geometry.CellU)
        tables.GridU[i] = static_cast<double>(u);
    long long v = 0;
    for (int j = 0; j < TableNodesV(); ++j, v += geometry.CellV)
        tables.GridV[j] = static_cast<double>(v);
}

void BuildRowProfiles() {
    BuildRowProfile(tables.MapWork.u, tables.RowU);
    BuildRowProfile(tables.MapWork.v, tables.RowV);
}

void BuildColumnProfiles() {
    BuildColumnProfile(tables.MapWork.u, tables.ColU);
    BuildColumnProfile(tables.MapWork.v, tables.ColV);
}

void MakeMapsLive() {
    const int nodesV = TableNodesV();
    // Megabytes of plain copying, shared by the two cores.
    ForEachChunkOnTwoThreads(TableNodesU(), 64, [nodesV](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            // Copies just the nodes in use; the rest of the row keeps its old contents.
            std::memcpy(tables.MapX[i], tables.StageX[i], nodesV * sizeof(double));
            std::memcpy(tables.MapY[i], tables.StageY[i], nodesV * sizeof(double));
        }
    });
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
