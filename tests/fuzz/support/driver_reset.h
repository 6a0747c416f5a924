// The driver's process-wide state put back to where a new process starts, between two inputs.
#pragma once

#include <cstring>

#include "app/driver_state.h"
#include "core/share_block.h"
#include "platform/platform.h"

namespace padlink::fuzz {

// The driver's reset less the mapping tables and the search's tables: a target keeps those from
// one input to the next (they hold what the last build made, which a build from the same
// calibration makes again; see table_memo.cpp), and zeroing their tens of megabytes would cost
// every input.
inline void ResetDriverForInput() {
    ResetDriverStateExceptTables();
}

// A new input on `platform`, with an empty shared block of its own and the driver's state as at
// its start.
inline void StartInput(Platform& platform, ShareBlock& block) {
    SetPlatform(&platform);
    std::memset(&block, 0, sizeof block);
    lpShare = &block;
    ResetDriverForInput();
}

}  // namespace padlink::fuzz
