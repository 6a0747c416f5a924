// The driver's single-instance lock on Linux: a write lock on "<name>.lock" in the runtime
// folder, whose holder padlinkctl and a second driver can name.
#include <string>

#include "companion/runtime_dir.h"
#include "platform/linux/instance_lock.h"
#include "platform/linux/linux_platform.h"

namespace padlink {

bool LinuxPlatform::AcquireInstanceLock(const char* name) {
    std::string problem;
    if (RuntimeDir(&problem).empty()) {
        Tell(Notice::Warning, (problem + "; the driver runs without its instance lock and status "
                                         "file, so padlinkctl cannot reach it")
                                  .c_str());
    }
    long holder = 0;
    const InstanceLock lock = TakeInstanceLock(InstanceLockPath(name), &holder);
    // Cannot tell: running twice is better than not running.
    if (lock == InstanceLock::Held) return false;
    if (lock == InstanceLock::Unusable) DebugOut("Instance: the lock file cannot be used");
    // The one driver of this user from here on: its pointer, and where it reads its settings.
    if (options_.isDriver) {
        OpenPointer();
        PublishStatus();
    }
    return true;
}

long LinuxPlatform::InstanceHolder(const char* name) {
    return InstanceLockHolder(InstanceLockPath(name));
}

}  // namespace padlink
