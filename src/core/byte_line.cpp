// Debug lines that list bytes as "%2x " each, or values as "%5.2f " each.
#include "core/byte_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace padlink {

void DebugBytes(const char* prefix, const uint8_t* bytes, int n) {
    // Long enough for the longest line (255 bytes of a calibration record) and its prefix.
    char line[1100];
    size_t len = std::strlen(prefix);
    if (len > 64) len = 64;
    std::memcpy(line, prefix, len);
    for (int i = 0; i < n && len + 4 < sizeof line; ++i) {
        len += static_cast<size_t>(std::snprintf(line + len, sizeof line - len, "%2x ", bytes[i]));
    }
    line[len] = '\0';
    Plat().DebugOut(line);
}

void DebugValues(const char* prefix, const double* values, int n) {
    std::string line = prefix;
    for (int i = 0; i < n; ++i) {
        // Room for any double: the largest has 309 digits before the point.
        char item[320];
        std::snprintf(item, sizeof item, "%5.2f ", values[i]);
        line += item;
    }
    Plat().DebugOut(line.c_str());
}

}  // namespace padlink
