// The start-up sequence: identifies and configures a newly connected sensor and starts it.
#pragma once

#include <cstdint>

#include "device/sensor_running.h"

namespace padlink {

// Told each DriverState that start-up reaches on the way (TypeChecked, Configured).
using StageReached = void (*)(int32_t driverState);

// The start-up sequence, on the worker thread started once per connection with the command
// channel's lease. Returns how it ended, for the owner of the driver's mode; a sensor that cannot
// be identified ends the driver.
WorkerEnd StartupThread(StageReached reached);

}  // namespace padlink
