// What the companion (or, on Linux, any process of the same user) writes into the shared block
// while the driver works, and at which moment: read from a fuzz input, played moment by moment.
#pragma once

#include <cstdint>
#include <vector>

#include "core/share_block.h"
#include "fuzz/support/fuzz_input.h"

namespace padlink::fuzz {

// A value for a field of the block: the usual ones and the edges, or any 32 bits.
int32_t BlockValue(FuzzInput& in);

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
        int field;
        int32_t value;
        uint16_t offset;  // for a byte anywhere in the block
    };
    void Apply(const Write& write, ShareBlock& block);

    std::vector<Write> writes_;
    size_t next_ = 0;
    uint64_t now_ = 0;
};

}  // namespace padlink::fuzz
