// The 10-byte position payload of one sample: two lights in masked big-endian fields.
#pragma once

#include <cstdint>

namespace padlink {

inline constexpr int kPointPayloadBytes = 10;

// Bytes 0-4 come from the latest header report (its bytes 2 to 6), bytes 5-9 from the data
// report (its bytes 1 to 5): UA, VA, SU, SV (16 bits, high byte first, u fields XORed with
// UMask, v fields with VMask), then the markers CA and CS.
struct PointPayload {
    uint8_t bytes[kPointPayloadBytes] = {};
};

// The payload the sensor sends for the unmasked fields: UA and SU in 1/32 units, VA and SV in
// 1/16 units, the markers as they are.
PointPayload EncodePointPayload(uint16_t UA, uint16_t VA, uint16_t SU, uint16_t SV, uint8_t CA,
                                uint8_t CS);

}  // namespace padlink
