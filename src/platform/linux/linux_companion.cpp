// The companion's calibration window on Linux. Placeholder until its socket exists: none.
#include "platform/linux/linux_platform.h"

namespace padlink {

bool LinuxPlatform::FindCalWindow() {
    return false;
}
void LinuxPlatform::SendCalMessage(int, int, int) {}

}  // namespace padlink
