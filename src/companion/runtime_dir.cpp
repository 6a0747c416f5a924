// The user's runtime folder.
#include "companion/runtime_dir.h"

#include <unistd.h>

#include <cstdlib>

namespace padlink {

std::string RuntimeDir() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir != nullptr && dir[0] == '/' && access(dir, W_OK) == 0) return dir;
    return "/tmp";
}

}  // namespace padlink
