// Waiting inside a padlinkctl command without missing Ctrl-C.
#include "ctl/ctl_context.h"

#include <algorithm>

namespace padlink {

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
