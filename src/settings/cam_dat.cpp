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

// A write is taken whole or not at all: a register from the file with a value meant for another
// register would be worse than the default write.
bool ReadWrite(SettingsReader& reader, CamWrite& out) {
    CamWrite write{};
    if (!ReadByte(reader, write.reg) || !ReadByte(reader, write.high) ||
        !ReadByte(reader, write.low)) {
        return false;
    }
    out = write;
    return true;
}

}  // namespace

CamDat ReadCamDat() {
    std::string path = SettingsPath("cam.dat");
    std::string line = "To read " + path;
    Plat().DebugOut(line.c_str());

    CamDat dat = kDefaultCamDat;
    SettingsFile file = OpenSettings(path, "r");
    if (file == nullptr) return dat;
    dat.fromFile = true;
    SettingsReader reader(file.get());
    for (CamWrite& write : dat.writes) {
        if (!ReadWrite(reader, write)) {
            SayShortSettings(path, reader, 9, "",
                             "the register writes not given in full keep their defaults");
            break;
        }
    }
    return dat;
}

}  // namespace padlink
