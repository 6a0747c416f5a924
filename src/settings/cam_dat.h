// cam.dat: the three camera register writes of the start-up camera setup.
#pragma once

#include <cstdint>

namespace padlink {

// One camera register write: register number and the value's high and low byte.
struct CamWrite {
    uint8_t reg;
    uint8_t high;
    uint8_t low;
};

struct CamDat {
    CamWrite writes[3];
    bool fromFile;  // true when cam.dat was opened and read, false when these are the defaults
};

// The writes used without cam.dat: gain 24, then register 0x09 = 208 twice.
inline constexpr CamDat kDefaultCamDat = {
    {{0x35, 0x00, 0x18}, {0x09, 0x00, 0xD0}, {0x09, 0x00, 0xD0}}, false};

// Reads cam.dat from the folder of the executable after putting "To read <path>" on the debug
// output. Writes that the file does not give in full keep their defaults.
CamDat ReadCamDat();

}  // namespace padlink
