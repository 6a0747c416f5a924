// Construction of the Linux backend.
#include "platform/linux/linux_platform.h"

namespace padlink {

LinuxPlatform::LinuxPlatform(LinuxOptions options) : options_(std::move(options)) {
    OpenPointer();
}
LinuxPlatform::~LinuxPlatform() {
    ClosePointer();
    CloseScreen();
    CloseMonitors();
}

}  // namespace padlink
