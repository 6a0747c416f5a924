// Product_Def.dat: the geometry of the mapping tables.
#pragma once

#include <cstdint>

namespace padlink {

// The mapping tables hold at most this many nodes along each axis.
inline constexpr int kMaxNodes = 800;

// Nodes along u and v, and the cell pitch along u and v in sensor units.
struct ProductGeometry {
    int NodesU = 0;
    int NodesV = 0;
    int CellU = 1;
    int CellV = 1;

    // Back to the geometry before any was read.
    void Reset() { *this = ProductGeometry{}; }
};
extern ProductGeometry geometry;

// Sets the geometry from the file, or from the sensor's Type and Ver.
void ReadProductDef();

}  // namespace padlink
