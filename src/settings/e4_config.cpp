// Reading E4Config.txt: ten identification bytes, the gain trim and the halved row/column trims.
#include "settings/e4_config.h"

#include "platform/platform.h"
#include "settings/settings_file.h"

namespace padlink {

namespace {

// The gain trim is limited to -32..32 and kept one lower, as an 8-bit two's-complement byte.
uint8_t GainByte(int32_t g) {
    if (g < -32) g = -32;
    if (g > 32) g = 32;
    return static_cast<uint8_t>(g - 1);
}

// The row and column trims are kept one lower, modulo 256.
uint8_t TrimByte(uint32_t value) {
    return static_cast<uint8_t>(value - 1);
}

// Replaces the block's first thirteen bytes with the file's values, as far as they can be read.
bool ReadE4Values(SettingsReader& reader, uint8_t block[64]) {
    for (int i = 0; i < 10; ++i) {
        uint32_t value = 0;
        if (!reader.Hex(value)) return false;
        block[i] = static_cast<uint8_t>(value);
    }
    int32_t g = 0;
    if (!reader.Dec(g)) return false;
    block[10] = GainByte(g);
    for (int i = 11; i < 13; ++i) {
        uint32_t value = 0;
        if (!reader.Hex(value)) return false;
        block[i] = TrimByte(value);
    }
    return true;
}

}  // namespace

int ReadE4Config(uint8_t block[64]) {
    SettingsFile file = OpenSettings("E4Config.txt", "rb");
    if (file == nullptr) {
        Plat().DebugOut("No E4 file");
        return 0;
    }
    SettingsReader reader(file.get());
    if (!ReadE4Values(reader, block)) {
        SayShortSettings("E4Config.txt in the working folder", reader, 13, "",
                         "the sensor's own bytes stay in place of the others");
    }
    return 1;
}

}  // namespace padlink
