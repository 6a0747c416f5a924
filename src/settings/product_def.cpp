// Reading Product_Def.dat: the geometry of the mapping tables, or the device type's defaults.
#include "settings/product_def.h"

#include <string>

#include "core/debug_print.h"
#include "core/share_block.h"
#include "platform/platform.h"
#include "settings/settings_file.h"

namespace padlink {

ProductGeometry geometry;

namespace {

ProductGeometry DefaultGeometry(int32_t type, int32_t ver) {
    if (type == 0x02 && ver == 0) return {250, 250, 3, 3};
    if (type == 0x30 && ver == 0) return {250, 250, 4, 3};
    if (type == 0x41) return {338, 500, 3, 1};
    return {338, 350, 3, 2};
}

// The tables hold at most kMaxNodes nodes per axis, a cell needs two nodes, and the pitch
// divides sensor coordinates: anything else would overrun the tables or divide by zero.
bool Usable(const ProductGeometry& g) {
    return g.NodesU >= 2 && g.NodesU <= kMaxNodes && g.NodesV >= 2 && g.NodesV <= kMaxNodes &&
           g.CellU > 0 && g.CellV > 0;
}

void SayUnusableGeometry(const std::string& path, const ProductGeometry& g) {
    std::string text = path + ": nodes " + std::to_string(g.NodesU) + " x " +
                       std::to_string(g.NodesV) + " with cells of " + std::to_string(g.CellU) +
                       " x " + std::to_string(g.CellV) + " cannot be used (nodes 2 to " +
                       std::to_string(kMaxNodes) +
                       " along each axis, cells of 1 or more); the sensor type's geometry is used";
    Plat().Tell(Notice::Warning, text.c_str());
}

}  // namespace

void ReadProductDef() {
    int32_t type = ShareLoad(lpShare->Type);
    int32_t ver = ShareLoad(lpShare->Ver);
    ProductGeometry g = DefaultGeometry(type, ver);

    const std::string path = SettingsPath("Product_Def.dat");
    SettingsFile file = OpenSettings(path, "r");
    if (file != nullptr) {
        ProductGeometry read;
        SettingsReader reader(file.get());
        bool complete = reader.Dec(read.NodesU) && reader.Dec(read.NodesV) &&
                        reader.Dec(read.CellU) && reader.Dec(read.CellV);
        if (!complete) {
            // Half a geometry mixed with another one describes no sensor: all four or none.
            Plat().DebugOut("Product_Def.dat: not four numbers, taking the device's defaults");
            SayShortSettings(path, reader, 4, "", "the sensor type's geometry is used");
        } else if (!Usable(read)) {
            DebugPrintf("Product_Def.dat: %d/%d  %d/%d out of range, taking the device's defaults",
                        read.NodesU, read.NodesV, read.CellU, read.CellV);
            SayUnusableGeometry(path, read);
        } else {
            g = read;
        }
    }
    geometry = g;

    DebugPrintf("Type=%2x Ver=%2x - %d/%d  %d/%d", static_cast<unsigned>(type),
                static_cast<unsigned>(ver), geometry.NodesU, geometry.NodesV, geometry.CellU,
                geometry.CellV);
}

}  // namespace padlink
