// What must hold after a calibration run that has ended, whatever the companion wrote during it.
#pragma once

#include "fuzz/support/sim_driver.h"
#include "sim/sensor_blocks.h"

namespace padlink::fuzz {

// The driver runs again and has released the channel; and a record that the run stored in the
// sensor (its flash was `before`) lays out exactly the targets the run showed, as the next start
// will read it.
void RequireRunEnded(SimDriver& driver, const sim::Flash& before);

}  // namespace padlink::fuzz
