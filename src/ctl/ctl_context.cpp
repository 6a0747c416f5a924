// Waiting inside a padlinkctl command without missing Ctrl-C, and where the driver publishes.
#include "ctl/ctl_context.h"

#include <algorithm>

#include "platform/linux/instance_lock.h"
#include "platform/linux/status_file.h"

namespace padlink {

// Gives commands their file paths, where a path set in the context wins over the default, and
// their waiting, measured on the platform's clock and open to Ctrl-C.
std::string CtlContext::StatusPath() const {
    return statusFilePath.empty() ? StatusFilePath() : statusFilePath;
}

std::string CtlContext::LockPath() const {
    return instanceLockPath.empty() ? InstanceLockPath(kDriverInstanceName) : instanceLockPath;
}

bool CtlContext::WaitedFor(uint64_t startMs, long seconds) const {
    return seconds > 0 && plat.NowMs() - startMs >= static_cast<uint64_t>(seconds) * 1000;
}

bool CtlContext::Nap(int ms) const {
    constexpr int kStepMs = 20;
    // Ctrl-C is noticed within about one step: 50 ms is slept as 20, 20 and 10.
    while (ms > 0) {
        if (Stopped()) return false;
        int step = std::min(ms, kStepMs);
        plat.SleepMs(static_cast<uint32_t>(step));
        ms -= step;
    }
    return !Stopped();
}

}  // namespace padlink
