// Names of system objects unique to this test process, so that parallel runs never collide.
#pragma once

#include <string>

#include "platform/win32/win32_api.h"

namespace padlink::test {

inline std::string UniqueName(const char* stem) {
    static int serial = 0;
    return std::string("padlink-test-") + stem + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++serial);
}

}  // namespace padlink::test
