// Decoding the position payload and mapping a sensor point to the screen.
#include "points/decode_point.h"

#include <cstdio>

#include "calibration/tables/mapping_tables.h"
#include "calibration/tables/reference_grid.h"
#include "core/current_point.h"
#include "core/firmware_constants.h"
#include "platform/platform.h"

namespace padlink {

namespace {

struct Lights {
    double uA, vA;  // first light
    double uB, vB;  // second light
    uint8_t CA, CS;
};

uint16_t Field(const PointPayload& payload, int at, uint16_t mask) {
    return static_cast<uint16_t>(((payload.bytes[at] << 8) | payload.bytes[at + 1]) ^ mask);
}

// The second light is the sums minus the first light; a negative difference, read as unsigned,
// becomes a huge value that fails the range test.
double SecondLight(uint16_t sum, uint16_t first, double unit) {
    int32_t difference = static_cast<int32_t>(sum) - static_cast<int32_t>(first);
    return static_cast<uint32_t>(difference) / unit;
}

Lights Unpack(const PointPayload& payload) {
    uint16_t UA = Field(payload, 0, fw::UMask);
    uint16_t VA = Field(payload, 2, fw::VMask);
    uint16_t SU = Field(payload, 4, fw::UMask);
    uint16_t SV = Field(payload, 6, fw::VMask);
    return Lights{
        UA / 32.0,        VA / 16.0,       SecondLight(SU, UA, 32.0), SecondLight(SV, VA, 16.0),
        payload.bytes[8], payload.bytes[9]};
}

void DebugLight(const char* format, double u, double v) {
    char line[96];
    std::snprintf(line, sizeof line, format, u, v);
    Plat().DebugOut(line);
}

// Maps the light and checks it against the screen limits, all strict.
bool OnScreen(double u, double v) {
    PointX = u;
    PointY = v;
    if (!MapPoint()) return false;
    return LimitLoX < PointX && PointX < LimitHiX && LimitLoY < PointY && PointY < LimitHiY;
}

}  // namespace

int MapPoint() {
    if (CellU <= 0 || CellV <= 0) return 0;
    double cu = PointX / CellU;
    double cv = PointY / CellV;
    // The cell and its neighbours along u and v must lie in the part of the tables the last
    // build filled.
    if (!(cu >= 0.0 && cv >= 0.0 && cu < TableNodesU() - 1 && cv < TableNodesV() - 1)) return 0;
    int i = static_cast<int>(cu);
    int j = static_cast<int>(cv);
    double du = PointX - i * CellU;
    double dv = PointY - j * CellV;
    double x = MapX[i][j] + du * (MapX[i + 1][j] - MapX[i][j]) / CellU +
               dv * (MapX[i][j + 1] - MapX[i][j]) / CellV;
    double y = MapY[i][j] + du * (MapY[i + 1][j] - MapY[i][j]) / CellU +
               dv * (MapY[i][j + 1] - MapY[i][j]) / CellV;
    PointX = x * RefScaleX;
    PointY = y * RefScaleY;
    return 1;
}

int DecodePoint(const PointPayload& payload) {
    Lights lights = Unpack(payload);
    if (lights.CA != 0) {
        if (lights.uA < 2400 && lights.vA < 2000 && lights.uA > 1.0) {
            if (OnScreen(lights.uA, lights.vA)) return 1;
        } else {
            DebugLight("->UVerr0: %f,%f ", lights.uA, lights.vA);
        }
    }
    if (static_cast<uint8_t>(lights.CS - lights.CA) != 0) {
        if (!(lights.uB < 2400 && lights.vB < 2000)) {
            DebugLight("->UVerr1: %f,%f ", lights.uB, lights.vB);
            return 0;
        }
        return OnScreen(lights.uB, lights.vB) ? 1 : 0;
    }
    return 0;
}

int DecodeCalPoint(const PointPayload& payload) {
    double uA = Field(payload, 0, fw::UMask) / 32.0;
    double vA = Field(payload, 2, fw::VMask) / 16.0;
    if (10 < uA && uA < 2400 && 10 < vA && vA < 2000) {
        PointX = uA;
        PointY = vA;
        return 1;
    }
    return 0;
}

}  // namespace padlink
