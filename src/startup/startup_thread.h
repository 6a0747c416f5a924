// The start-up sequence: identifies and configures a newly connected sensor and starts it.
#pragma once

#include <cstdint>

namespace padlink {

// Thread procedure, started once per connection; returns 0 when it ends by itself.
uint32_t StartupThread(void* unused);

// The same, as an entry for Plat().StartThread.
void StartupThreadEntry(void* unused);

}  // namespace padlink
