// The user's runtime folder, where the calibration window's socket and the instance locks live.
#pragma once

#include <string>

namespace padlink {

// The user's runtime folder ($XDG_RUNTIME_DIR, else /tmp), without a trailing slash.
std::string RuntimeDir();

}  // namespace padlink
