// A broken property ends the fuzz process the way a sanitizer finding does.
#include "fuzz/support/require.h"

#include <cstdio>
#include <cstdlib>

namespace padlink::fuzz {

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "padlink fuzz finding: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace padlink::fuzz
