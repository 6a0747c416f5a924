// Waiting inside a padlinkctl command without missing Ctrl-C, and where the driver publishes, on
// Windows: the status file in %LOCALAPPDATA%\Padlink. The driver's instance is proven by its
// main dialog, so there is no lock path.
#include <algorithm>

#include "ctl/ctl_context.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

std::string CtlContext::StatusPath() const {
    return statusFilePath.empty() ? StatusFilePath() : statusFilePath;
}

std::string CtlContext::LockPath() const {
    return instanceLockPath;
}

bool CtlContext::WaitedFor(uint64_t startMs, long seconds) const {
    return seconds > 0 && plat.NowMs() - startMs >= static_cast<uint64_t>(seconds) * 1000;
}

bool CtlContext::Nap(int ms) const {
    constexpr int kStepMs = 20;
    while (ms > 0) {
        if (Stopped()) return false;
        int step = std::min(ms, kStepMs);
        plat.SleepMs(static_cast<uint32_t>(step));
        ms -= step;
    }
    return !Stopped();
}

}  // namespace padlink
