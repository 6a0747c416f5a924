// Telling what an input did.
#include "fuzz/support/verbose.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace padlink::fuzz {

// The variable is looked up once per process, and being set is enough: even the value 0 turns Tell
// on.
bool Verbose() {
    static const bool on = std::getenv("PADLINK_FUZZ_VERBOSE") != nullptr;
    return on;
}

void Tell(const char* format, ...) {
    if (!Verbose()) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

}  // namespace padlink::fuzz
