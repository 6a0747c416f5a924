// The plain build of the mapping tables, kept as the reference that the fast build must match
// element by element, and a distorted calibration to build from. Shared by the benchmark and the
// tests.
#pragma once

#include <algorithm>

#include "core/share_block.h"
#include "settings/product_def.h"
#include "tables/cal_record.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"
#include "tables/search_distance.h"

namespace padlink::literal {

inline double LiteralFwdU[kFwdW][kFwdH];
inline double LiteralFwdV[kFwdW][kFwdH];
inline double LiteralX[kMaxNodes][kMaxNodes];
inline double LiteralY[kMaxNodes][kMaxNodes];

// The forward tables position by position, in the order of their definition.
inline void LiteralForwardTables() {
    for (int b = 0; b < kFwdH; ++b) {
        for (int a = 0; a < kFwdW; ++a) {
            LiteralFwdU[a][b] = ForwardU(a - kFwdMargin, b - kFwdMargin);
            LiteralFwdV[a][b] = ForwardV(a - kFwdMargin, b - kFwdMargin);
        }
    }
}

// The coarse-to-fine search exactly as defined, over LiteralFwdU and LiteralFwdV.
inline void LiteralNearestScreenPoint(double u, double v, double* x, double* y) {
    int bestA = kSearchStartA;
    int bestB = kSearchStartB;
    double best = kSearchStartDistance;
    auto consider = [&](int a, int b) {
        double d = SearchDistance(LiteralFwdU[a][b], LiteralFwdV[a][b], u, v);
        if (d < best) {
            best = d;
            bestA = a;
            bestB = b;
        }
    };
    for (int b = 0; b < kFwdH; b += kCoarseStep) {
        for (int a = 0; a < kFwdW; a += kCoarseStep) consider(a, b);
    }
    for (int b = std::max(0, bestB - kMiddleReachB); b < std::min(kFwdH, bestB + kMiddleReachB);
         b += kMiddleStep) {
        for (int a = std::max(0, bestA - kMiddleReachA); a < std::min(kFwdW, bestA + kMiddleReachA);
             a += kMiddleStep)
            consider(a, b);
    }
    for (int b = std::max(0, bestB - kFineReachB); b < std::min(kFwdH, bestB + kFineReachB);
         b += kFineStep) {
        for (int a = std::max(0, bestA - kFineReachA); a < std::min(kFwdW, bestA + kFineReachA);
             a += kFineStep)
            consider(a, b);
    }
    *x = bestA - kFwdMargin;
    *y = bestB - kFwdMargin;
}

// Every node of the grid searched over LiteralFwdU and LiteralFwdV, into LiteralX, LiteralY.
inline void LiteralInvert() {
    for (int i = 0; i < TableNodesU(); ++i) {
        for (int j = 0; j < TableNodesV(); ++j)
            LiteralNearestScreenPoint(tables.GridU[i], tables.GridV[j], &LiteralX[i][j],
                                      &LiteralY[i][j]);
    }
}

// The whole build without any speed-up, into the Literal* tables; the shared stages before the
// forward tables are the build's own.
inline void LiteralBuild() {
    CopyWorkingSet();
    BuildRowProfiles();
    BuildColumnProfiles();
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
