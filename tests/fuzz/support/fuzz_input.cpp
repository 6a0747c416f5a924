// Reading a fuzz input piece by piece.
#include "fuzz/support/fuzz_input.h"

namespace padlink::fuzz {

uint8_t FuzzInput::Byte() {
    return at_ < size_ ? data_[at_++] : 0;
}

uint16_t FuzzInput::U16() {
    uint16_t low = Byte();
    // The low byte is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated.
    return static_cast<uint16_t>(low | (Byte() << 8));
}

uint32_t FuzzInput::U32() {
    uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
}

int FuzzInput::Below(int n) {
    // With a single choice no byte is consumed. Otherwise one byte is used up to 256 choices and
    // two above that; 14 with `n` 12 gives 2.
    if (n <= 1) return 0;
    uint32_t raw = n <= 256 ? Byte() : U16();
    return static_cast<int>(raw % static_cast<uint32_t>(n));
}

std::vector<uint8_t> FuzzInput::Bytes(size_t n) {
    std::vector<uint8_t> out(n, 0);
    for (size_t i = 0; i < n; ++i) out[i] = Byte();
    return out;
}

std::string FuzzInput::Rest() {
    std::string out(reinterpret_cast<const char*>(data_ + at_), Left());
    at_ = size_;
    return out;
}

std::string FuzzInput::Text(size_t max) {
    // The length wraps into 0 to `max` and is then cut to what is left, so unlike Bytes this never
    // pads with zeros.
    size_t n = static_cast<size_t>(Byte()) % (max + 1);
    if (n > Left()) n = Left();
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
}

}  // namespace padlink::fuzz
