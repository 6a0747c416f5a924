// Formatted debug lines: measured first, so that no line is ever cut short.
#include "core/debug_print.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/platform.h"

namespace padlink {

void DebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        // A format the C library cannot render leaves no line to send.
        va_end(args);
        return;
    }
    std::vector<char> line(static_cast<size_t>(length) + 1);
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    Plat().DebugOut(line.data());
}

}  // namespace padlink
