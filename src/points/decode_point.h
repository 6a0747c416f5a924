// Point decoding of running mode.
#pragma once

#include <cstdint>

namespace padlink {

int DecodePoint(const uint8_t payload[10]);

}  // namespace padlink
