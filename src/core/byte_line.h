// Debug lines that list bytes as "%2x " each, or values as "%5.2f " each.
#pragma once

#include <cstdint>

namespace padlink {

// Sends `prefix` followed by `n` bytes as "%2x " each as one debug line.
void DebugBytes(const char* prefix, const uint8_t* bytes, int n);

// Sends `prefix` followed by `n` values as "%5.2f " each as one debug line, however long.
void DebugValues(const char* prefix, const double* values, int n);

}  // namespace padlink
