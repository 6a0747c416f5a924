// Product_Def.dat: the geometry of the mapping tables.
#pragma once

#include <cstdint>

namespace padlink {

// The mapping tables hold at most this many nodes along each axis.
inline constexpr int kMaxNodes = 800;

extern int NodesU;
extern int NodesV;
extern int CellU;
extern int CellV;

// Sets NodesU, NodesV, CellU, CellV from the file, or from the sensor's Type and Ver.
void ReadProductDef();

}  // namespace padlink
