// The registered end of the driver.
#include "core/driver_end.h"

#include <atomic>
#include <cstdlib>

namespace padlink {

namespace {
std::atomic<DriverEnd> gEnd{nullptr};
}  // namespace

void SetDriverEnd(DriverEnd end) {
    gEnd = end;
}

void EndDriver(EndReason reason) {
    DriverEnd end = gEnd.load();
    if (end != nullptr) end(reason);
    std::abort();  // the registered end does not come back
}

}  // namespace padlink
