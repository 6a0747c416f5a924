// Reading Product_Def.dat: the geometry of the mapping tables, or the device type's defaults.
#include "settings/product_def.h"

#include <cstdio>

#include "core/share_block.h"
#include "platform/platform.h"
#include "settings/settings_file.h"

namespace padlink {

namespace {

struct Geometry {
    int32_t nodesU, nodesV, cellU, cellV;
};

Geometry DefaultGeometry(int32_t type, int32_t ver) {
    if (type == 0x02 && ver == 0) return {250, 250, 3, 3};
    if (type == 0x30 && ver == 0) return {250, 250, 4, 3};
    if (type == 0x41) return {338, 500, 3, 1};
    return {338, 350, 3, 2};
}

// The tables hold at most kMaxNodes nodes per axis, a cell needs two nodes, and the pitch
// divides sensor coordinates: anything else would overrun the tables or divide by zero.
bool Usable(const Geometry& g) {
    return g.nodesU >= 2 && g.nodesU <= kMaxNodes && g.nodesV >= 2 && g.nodesV <= kMaxNodes &&
           g.cellU > 0 && g.cellV > 0;
}

}  // namespace

void ReadProductDef() {
    int32_t type = ShareLoad(lpShare->Type);
    int32_t ver = ShareLoad(lpShare->Ver);
    Geometry g = DefaultGeometry(type, ver);

    SettingsFile file = OpenSettings(SettingsPath("Product_Def.dat"), "r");
    if (file != nullptr) {
        Geometry read{};
        SettingsReader reader(file.get());
        bool complete = reader.Dec(read.nodesU) && reader.Dec(read.nodesV) &&
                        reader.Dec(read.cellU) && reader.Dec(read.cellV);
        char line[160];
        if (!complete) {
            // Half a geometry mixed with another one describes no sensor: all four or none.
            Plat().DebugOut("Product_Def.dat: not four numbers, taking the device's defaults");
        } else if (!Usable(read)) {
            std::snprintf(line, sizeof line,
                          "Product_Def.dat: %d/%d  %d/%d out of range, taking the device's "
                          "defaults",
                          read.nodesU, read.nodesV, read.cellU, read.cellV);
            Plat().DebugOut(line);
        } else {
            g = read;
        }
    }
    NodesU = g.nodesU;
    NodesV = g.nodesV;
    CellU = g.cellU;
    CellV = g.cellV;

    char line[96];
    std::snprintf(line, sizeof line, "Type=%2x Ver=%2x - %d/%d  %d/%d", static_cast<unsigned>(type),
                  static_cast<unsigned>(ver), NodesU, NodesV, CellU, CellV);
    Plat().DebugOut(line);
}

}  // namespace padlink
