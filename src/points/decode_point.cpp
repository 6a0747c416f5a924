// Decoding the position payload and mapping a sensor point to the screen.
#include "points/decode_point.h"

#include "core/debug_print.h"
#include "core/firmware_constants.h"
#include "platform/platform.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"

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

// Maps the light and checks it against the screen limits, all strict.
std::optional<Point> OnScreen(double u, double v) {
    const std::optional<Point> at = MapToScreen({u, v});
    if (!at) return std::nullopt;
    if (grid.LimitLoX < at->x && at->x < grid.LimitHiX && grid.LimitLoY < at->y &&
        at->y < grid.LimitHiY)
        return at;
    return std::nullopt;
}

}  // namespace

std::optional<Point> MapToScreen(Point sensor) {
    const double u = sensor.x;
    const double v = sensor.y;
    if (geometry.CellU <= 0 || geometry.CellV <= 0) return std::nullopt;
    double cu = u / geometry.CellU;
    double cv = v / geometry.CellV;
    // The cell and its neighbours along u and v must lie in the part of the tables the last
    // build filled.
    if (!(cu >= 0.0 && cv >= 0.0 && cu < TableNodesU() - 1 && cv < TableNodesV() - 1)) {
        return std::nullopt;
    }
    int i = static_cast<int>(cu);
    int j = static_cast<int>(cv);
    double du = u - i * geometry.CellU;
    double dv = v - j * geometry.CellV;
    double mx = tables.MapX[i][j] +
                du * (tables.MapX[i + 1][j] - tables.MapX[i][j]) / geometry.CellU +
                dv * (tables.MapX[i][j + 1] - tables.MapX[i][j]) / geometry.CellV;
    double my = tables.MapY[i][j] +
                du * (tables.MapY[i + 1][j] - tables.MapY[i][j]) / geometry.CellU +
                dv * (tables.MapY[i][j + 1] - tables.MapY[i][j]) / geometry.CellV;
    return Point{mx * grid.RefScaleX, my * grid.RefScaleY};
}

std::optional<Point> DecodePoint(const PointPayload& payload) {
    Lights lights = Unpack(payload);
    if (lights.CA != 0) {
        if (lights.uA < 2400 && lights.vA < 2000 && lights.uA > 1.0) {
            if (std::optional<Point> at = OnScreen(lights.uA, lights.vA)) return at;
        } else {
            DebugPrintf("->UVerr0: %f,%f ", lights.uA, lights.vA);
        }
    }
    if (static_cast<uint8_t>(lights.CS - lights.CA) != 0) {
        if (!(lights.uB < 2400 && lights.vB < 2000)) {
            DebugPrintf("->UVerr1: %f,%f ", lights.uB, lights.vB);
            return std::nullopt;
        }
        return OnScreen(lights.uB, lights.vB);
    }
    return std::nullopt;
}

std::optional<Point> DecodeCalPoint(const PointPayload& payload) {
    double uA = Field(payload, 0, fw::UMask) / 32.0;
    double vA = Field(payload, 2, fw::VMask) / 16.0;
    if (10 < uA && uA < 2400 && 10 < vA && vA < 2000) return Point{uA, vA};
    return std::nullopt;
}

}  // namespace padlink
