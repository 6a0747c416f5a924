// Waiting inside a padlinkctl command without missing Ctrl-C.
#include "ctl/ctl_context.h"

#include <algorithm>

namespace padlink {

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
