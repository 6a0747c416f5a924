// Construction of the Linux backend.
#include "platform/linux/linux_platform.h"

namespace padlink {

LinuxPlatform::LinuxPlatform(LinuxOptions options) : options_(std::move(options)) {
    // The driver opens its pointer once it knows that it is the user's one driver.
    if (!options_.isDriver) OpenPointer();
}
LinuxPlatform::~LinuxPlatform() {
    ClosePointer();
    CloseScreen();
    CloseMonitors();
}

}  // namespace padlink
