// Debug lines that list bytes as "%2x " each.
#pragma once

#include <cstdint>

namespace padlink {

// Sends `prefix` followed by `n` bytes as "%2x " each as one debug line.
void DebugBytes(const char* prefix, const uint8_t* bytes, int n);

}  // namespace padlink
