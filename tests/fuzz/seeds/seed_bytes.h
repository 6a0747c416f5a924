// A fuzz input built piece by piece, the way FuzzInput reads it back: for making seeds.
#pragma once

#include <cstdint>
#include <string>

namespace padlink::fuzz {

class SeedBytes {
  public:
    SeedBytes& Byte(uint8_t b);
    SeedBytes& U16(uint16_t v);  // little-endian
    SeedBytes& U32(uint32_t v);
    SeedBytes& Raw(const std::string& bytes);
    // FuzzInput::Text: the length, then the bytes (at most 255).
    SeedBytes& Text(const std::string& text);

    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

}  // namespace padlink::fuzz
