// Construction of the Linux backend.
#include "platform/linux/linux_platform.h"

#include <unistd.h>

#include <cstdlib>

namespace padlink {

LinuxPlatform::LinuxPlatform(LinuxOptions options) : options_(std::move(options)) {
    OpenPointer();
}
LinuxPlatform::~LinuxPlatform() {
    ClosePointer();
    CloseScreen();
}

std::string RuntimeDir() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir != nullptr && dir[0] == '/' && access(dir, W_OK) == 0) return dir;
    return "/tmp";
}

}  // namespace padlink
