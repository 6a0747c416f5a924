// A fuzz input read piece by piece. Every read succeeds: past the end the input reads as zeros,
// so that a short input is simply one whose later choices are all the first ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace padlink::fuzz {

class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }

    uint8_t Byte();
    uint16_t U16();  // little-endian
    uint32_t U32();  // little-endian
    bool Flag() { return (Byte() & 1) != 0; }
    // A value from 0 to n - 1 (n from 1 to 65536).
    int Below(int n);
    // Exactly `n` bytes (zeros past the end).
    std::vector<uint8_t> Bytes(size_t n);
    // Everything not read yet.
    std::string Rest();
    // A piece of text of up to `max` bytes: its length first, then the bytes.
    std::string Text(size_t max);

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace padlink::fuzz
