// What the companion (or, on Linux, any process of the same user) writes into the shared block
// while the driver works, and at which moment: read from a fuzz input, played moment by moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/share_block.h"
#include "fuzz/support/fuzz_input.h"

namespace padlink::fuzz {

// The fields of the block that a write names, in the order an input names them; AnyByte names a
// byte anywhere in the block.
enum class BlockField {
    RefNx,
    RefNy,
    SideSpace,
    CalibF,
    HoldMode,
    SignKMode,
    Type,
    Ver,
    DriverState,
    LinkState,
    DeviceCode,
    AnyByte,
    Count
};

// A value for a field of the block: the usual ones and the edges, or any 32 bits.
int32_t BlockValue(FuzzInput& in);
// The bytes from which BlockValue reads `value` (for making seeds).
std::string BlockValueBytes(int32_t value);
// The bytes from which CompanionWrites::Read reads one write of `value` into `field`, `gap`
// moments after the write before it (`offset`: the byte of AnyByte).
std::string CompanionWriteBytes(uint16_t gap, BlockField field, int32_t value, uint16_t offset = 0);

class CompanionWrites {
  public:
    // Reads writes until the input ends. Each write waits a number of moments after the one
    // before it, then stores one field (or any byte of the block).
    void Read(FuzzInput& in);
    // One moment has passed: the writes that fall due go into `block`, and into `shadow` too
    // when given (a copy that only the companion writes).
    void Moment(ShareBlock& block, ShareBlock* shadow = nullptr);
    // Writes not made yet.
    size_t Pending() const { return writes_.size() - next_; }

  private:
    struct Write {
        uint64_t at;  // moment, counted from the first
        BlockField field;
        int32_t value;
        uint16_t offset;  // for a byte anywhere in the block
    };
    void Apply(const Write& write, ShareBlock& block);

    std::vector<Write> writes_;
    size_t next_ = 0;
    uint64_t now_ = 0;
};

}  // namespace padlink::fuzz
