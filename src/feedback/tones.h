// Tone feedback: how a driver without a window makes itself heard.
#pragma once

#include <cstdint>

namespace padlink {

// A tone of `freq` Hz for `ms` when BeepOn is nonzero, else a silent wait of the same length.
void ToneOrWait(uint32_t freq, uint32_t ms);

}  // namespace padlink
