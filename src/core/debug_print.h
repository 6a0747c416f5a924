// Formatted debug lines of any length.
#pragma once

namespace padlink {

// Formats like printf and sends the whole line, however long, through Plat().DebugOut.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace padlink
