// Building seeds piece by piece.
#include "fuzz/seeds/seed_bytes.h"

namespace padlink::fuzz {

SeedBytes& SeedBytes::Byte(uint8_t b) {
    bytes_ += static_cast<char>(b);
    return *this;
}

SeedBytes& SeedBytes::U16(uint16_t v) {
    // Low byte first, as FuzzInput::U16 reads it: 0x1234 becomes 34 12.
    return Byte(static_cast<uint8_t>(v & 0xFF)).Byte(static_cast<uint8_t>(v >> 8));
}

SeedBytes& SeedBytes::U32(uint32_t v) {
    return U16(static_cast<uint16_t>(v & 0xFFFF)).U16(static_cast<uint16_t>(v >> 16));
}

SeedBytes& SeedBytes::Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

SeedBytes& SeedBytes::Text(const std::string& text) {
    // The length has to fit one byte. FuzzInput::Text takes it modulo `max` + 1, so a text longer
    // than the reader's `max` comes back with another length: 70 read with a `max` of 63 gives 6.
    std::string piece = text.substr(0, 255);
    return Byte(static_cast<uint8_t>(piece.size())).Raw(piece);
}

}  // namespace padlink::fuzz
