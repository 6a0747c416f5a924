// Point decoding stands in here until the real decoder is part of the core: accepts every payload
// whose first byte is nonzero and remembers the last payload.
#include <cstdint>
#include <cstring>

namespace padlink {

uint8_t gLastPayload[10];
int DecodePoint(const uint8_t payload[10]) {
    std::memcpy(gLastPayload, payload, 10);
    return payload[0] != 0;
}

}  // namespace padlink
