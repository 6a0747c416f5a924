// The literal build of the mapping tables, kept as the reference that the fast build must match
// element by element, and a distorted calibration to build from. Shared by the benchmark and the
// tests.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/share_block.h"
#include "settings/product_def.h"
#include "tables/cal_record.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"
#include "tables/search_distance.h"

namespace padlink::literal {

// The literal build's own tables: the profiles, the forward tables and the inversion.
inline double LiteralRowU[kMaxRefN][kFwdW];
inline double LiteralRowV[kMaxRefN][kFwdW];
inline double LiteralColU[kMaxRefN][kFwdH];
inline double LiteralColV[kMaxRefN][kFwdH];
inline double LiteralFwdU[kFwdW][kFwdH];
inline double LiteralFwdV[kFwdW][kFwdH];
inline double LiteralX[kMaxNodes][kMaxNodes];
inline double LiteralY[kMaxNodes][kMaxNodes];

// The calibration it interpolates from, read from the globals at the start of a build.
struct LiteralInput {
    int nx, ny;
    double nodeX[kMaxRefN], nodeY[kMaxRefN];
    double u[kMaxRefN * kMaxRefN], v[kMaxRefN * kMaxRefN];
};
inline LiteralInput literalInput;

// The parabola through the nodes and values at k, k + 1 and k + 2, at x: the formula as written.
inline double LiteralLagrange3(const double* n, const double* y, int k, double x) {
    double x0 = n[k], x1 = n[k + 1], x2 = n[k + 2];
    return y[k] * (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2)) +
           y[k + 1] * (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2)) +
           y[k + 2] * (x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1));
}

// A line for two nodes, one parabola for three, blended parabolas for more. One node or none
// (which no grid the driver lays out has) give the value or zero, as the driver's build does.
inline double LiteralBlendInterp(const double* n, const double* y, int count, double x) {
    if (count <= 0) return 0.0;
    if (count == 1) return y[0];
    if (count == 2) return y[0] + (x - n[0]) * (y[1] - y[0]) / (n[1] - n[0]);
    if (count == 3 || x <= n[1]) return LiteralLagrange3(n, y, 0, x);
    if (x >= n[count - 2]) return LiteralLagrange3(n, y, count - 3, x);
    int k = 2;
    while (k < count - 2 && !(x <= n[k])) ++k;
    double w = (x - n[k - 1]) / (n[k] - n[k - 1]);
    return (1 - w) * LiteralLagrange3(n, y, k - 2, x) + w * LiteralLagrange3(n, y, k - 1, x);
}

// The forward model at a whole-number screen position (a - 30, b - 30) of the tables.
inline double LiteralForward(const double (*col)[kFwdH], const double (*row)[kFwdW], int a, int b) {
    const LiteralInput& in = literalInput;
    double values[kMaxRefN];
    for (int j = 0; j < in.nx; ++j) values[j] = col[j][b];
    double p = LiteralBlendInterp(in.nodeX, values, in.nx, a - kFwdMargin);
    for (int i = 0; i < in.ny; ++i) values[i] = row[i][a];
    double q = LiteralBlendInterp(in.nodeY, values, in.ny, b - kFwdMargin);
    return (p + q) * 0.5;
}

// The working set, the row and the column profiles.
inline void LiteralProfiles() {
    LiteralInput& in = literalInput;
    in.nx = std::clamp(grid.refNx, 0, kMaxRefN);
    in.ny = std::clamp(grid.refNy, 0, kMaxRefN);
    for (int i = 0; i < kMaxRefN; ++i) {
        in.nodeX[i] = grid.RefUnitX[i];
        in.nodeY[i] = grid.RefUnitY[i];
    }
    // Points beyond the 49 a record holds read as zeros.
    for (int k = 0; k < kMaxRefN * kMaxRefN; ++k) {
        in.u[k] = k < in.nx * in.ny && k < kMaxCalPoints ? activeCal.UlB[k] : 0.0;
        in.v[k] = k < in.nx * in.ny && k < kMaxCalPoints ? activeCal.VlB[k] : 0.0;
    }
    for (int i = 0; i < in.ny; ++i) {
        for (int a = 0; a < kFwdW; ++a) {
            LiteralRowU[i][a] =
                LiteralBlendInterp(in.nodeX, in.u + i * in.nx, in.nx, a - kFwdMargin);
            LiteralRowV[i][a] =
                LiteralBlendInterp(in.nodeX, in.v + i * in.nx, in.nx, a - kFwdMargin);
        }
    }
    for (int j = 0; j < in.nx; ++j) {
        double u[kMaxRefN], v[kMaxRefN];
        for (int i = 0; i < in.ny; ++i) {
            u[i] = in.u[i * in.nx + j];
            v[i] = in.v[i * in.nx + j];
        }
        for (int b = 0; b < kFwdH; ++b) {
            LiteralColU[j][b] = LiteralBlendInterp(in.nodeY, u, in.ny, b - kFwdMargin);
            LiteralColV[j][b] = LiteralBlendInterp(in.nodeY, v, in.ny, b - kFwdMargin);
        }
    }
}

// The forward tables position by position, in the order of their definition.
inline void LiteralForwardTables() {
    for (int b = 0; b < kFwdH; ++b) {
        for (int a = 0; a < kFwdW; ++a) {
            LiteralFwdU[a][b] = LiteralForward(LiteralColU, LiteralRowU, a, b);
            LiteralFwdV[a][b] = LiteralForward(LiteralColV, LiteralRowV, a, b);
        }
    }
}

// The coarse-to-fine search exactly as defined, over LiteralFwdU and LiteralFwdV.
inline void LiteralNearestScreenPoint(double u, double v, double* x, double* y) {
    int bestA = kSearchStartA;
    int bestB = kSearchStartB;
    double best = kSearchStartDistance;
    for (int b = 0; b < kFwdH; b += kCoarseStep) {
        for (int a = 0; a < kFwdW; a += kCoarseStep) {
            double d = std::fabs(LiteralFwdV[a][b] - v) + std::fabs(LiteralFwdU[a][b] - u);
            if (d < best) best = d, bestA = a, bestB = b;
        }
    }
    for (int b = std::max(0, bestB - kMiddleReachB); b < std::min(kFwdH, bestB + kMiddleReachB);
         b += kMiddleStep) {
        for (int a = std::max(0, bestA - kMiddleReachA); a < std::min(kFwdW, bestA + kMiddleReachA);
             a += kMiddleStep) {
            double d = std::fabs(LiteralFwdV[a][b] - v) + std::fabs(LiteralFwdU[a][b] - u);
            if (d < best) best = d, bestA = a, bestB = b;
        }
    }
    for (int b = std::max(0, bestB - kFineReachB); b < std::min(kFwdH, bestB + kFineReachB);
         b += kFineStep) {
        for (int a = std::max(0, bestA - kFineReachA); a < std::min(kFwdW, bestA + kFineReachA);
             a += kFineStep) {
            double d = std::fabs(LiteralFwdV[a][b] - v) + std::fabs(LiteralFwdU[a][b] - u);
            if (d < best) best = d, bestA = a, bestB = b;
        }
    }
    *x = bestA - kFwdMargin;
    *y = bestB - kFwdMargin;
}

// The sensor position of node i along u (j along v): the pitch summed as integers.
inline double LiteralNodeU(int i) {
    return static_cast<double>(static_cast<long long>(i) * geometry.CellU);
}
inline double LiteralNodeV(int j) {
    return static_cast<double>(static_cast<long long>(j) * geometry.CellV);
}

// Every node of the grid searched over LiteralFwdU and LiteralFwdV, into LiteralX, LiteralY.
inline void LiteralInvert() {
    const int nodesU = std::clamp(geometry.NodesU, 0, kMaxNodes);
    const int nodesV = std::clamp(geometry.NodesV, 0, kMaxNodes);
    for (int i = 0; i < nodesU; ++i) {
        for (int j = 0; j < nodesV; ++j)
            LiteralNearestScreenPoint(LiteralNodeU(i), LiteralNodeV(j), &LiteralX[i][j],
                                      &LiteralY[i][j]);
    }
}

// The whole build as defined, step by step, on one thread, into the Literal* tables. It shares
// no code with the driver's build, so that the two check each other.
inline void LiteralBuild() {
    LiteralProfiles();
    LiteralForwardTables();
    LiteralInvert();
}

// A calibration as a camera with perspective and a mild barrel distortion would give: the
// screen fills most of the sensor grid of the given geometry. Sets the grid, the reference grid
// (1024 x 768 reference units) and UlB, VlB.
inline void SetDistortedCalibration(int nodesU, int nodesV, int cellU, int cellV, int columns,
                                    int rows) {
    geometry.NodesU = nodesU;
    geometry.NodesV = nodesV;
    geometry.CellU = cellU;
    geometry.CellV = cellV;
    grid.refNx = columns;
    grid.refNy = rows;
    const double sideSpace = 5.0;
    for (int i = 0; i < columns; ++i) {
        double t = 1024.0 / columns / sideSpace;
        grid.RefUnitX[i] = t + (i * (1024.0 - 2 * t)) / (columns - 1);
    }
    for (int i = 0; i < rows; ++i) {
        double t = 768.0 / rows / sideSpace;
        grid.RefUnitY[i] = t + (i * (768.0 - 2 * t)) / (rows - 1);
    }
    const double spanU = (nodesU - 1) * static_cast<double>(cellU);
    const double spanV = (nodesV - 1) * static_cast<double>(cellV);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            double nx = (grid.RefUnitX[c] - 512.0) / 512.0;
            double ny = (grid.RefUnitY[r] - 384.0) / 384.0;
            double barrel = 1.0 - 0.07 * (nx * nx + ny * ny);
            double perspective = 1.0 / (1.0 + 0.12 * ny);
            activeCal.UlB[r * columns + c] =
                spanU * (0.5 + 0.42 * nx * barrel * perspective + 0.02 * ny);
            activeCal.VlB[r * columns + c] = spanV * (0.52 + 0.4 * ny * barrel - 0.03 * nx * ny);
        }
    }
}

}  // namespace padlink::literal
