// Reading cam.dat: nine hexadecimal numbers, three register writes of three bytes each.
#include "settings/cam_dat.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "settings/settings_file.h"

namespace padlink {

namespace {

// Reads one byte of a write; a number wider than a byte keeps its low 8 bits.
bool ReadByte(SettingsReader& reader, uint8_t& out) {
    uint32_t value = 0;
    if (!reader.Hex(value)) return false;
    out = static_cast<uint8_t>(value & 0xFF);
    return true;
}

}  // namespace

CamDat ReadCamDat() {
    std::string path = BesideExecutable("cam.dat");
    std::string line = "To read " + path;
    Plat().DebugOut(line.c_str());

    CamDat dat = kDefaultCamDat;
    SettingsFile file = OpenSettings(path, "r");
    if (file == nullptr) return dat;
    dat.fromFile = true;
    SettingsReader reader(file.get());
    for (CamWrite& write : dat.writes) {
        if (!ReadByte(reader, write.reg) || !ReadByte(reader, write.high) ||
            !ReadByte(reader, write.low)) {
            break;
        }
    }
    return dat;
}

}  // namespace padlink
