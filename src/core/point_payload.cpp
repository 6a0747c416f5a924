// Encoding a position payload as the sensor sends it.
#include "core/point_payload.h"

#include "core/firmware_constants.h"

namespace padlink {

// Masks the four fields by XOR and splits them into bytes by shifting, independent of host byte
// order; the same XOR undoes the mask.
PointPayload EncodePointPayload(uint16_t UA, uint16_t VA, uint16_t SU, uint16_t SV, uint8_t CA,
                                uint8_t CS) {
    PointPayload payload;
    // XOR promotes to int, which braces would refuse to narrow without the casts.
    const uint16_t fields[4] = {
        static_cast<uint16_t>(UA ^ fw::UMask), static_cast<uint16_t>(VA ^ fw::VMask),
        static_cast<uint16_t>(SU ^ fw::UMask), static_cast<uint16_t>(SV ^ fw::VMask)};
    for (int f = 0; f < 4; ++f) {
        // UA 0x1234 is masked to 0x5929, giving bytes 0x59, 0x29.
        payload.bytes[2 * f] = static_cast<uint8_t>(fields[f] >> 8);
        payload.bytes[2 * f + 1] = static_cast<uint8_t>(fields[f] & 0xFF);
    }
    payload.bytes[8] = CA;
    payload.bytes[9] = CS;
    return payload;
}

}  // namespace padlink
