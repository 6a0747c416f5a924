// The end of every worker that talks to the sensor: the sensor runs and the driver with it.
#pragma once

namespace padlink {

// Starts the sensor's position output, says so, runs `beforeSwitch` when given (the start-up's
// tone), then lets position reports drive the pointer, publishes Running and gives the command
// channel back.
void SwitchToRunning(void (*beforeSwitch)() = nullptr);

}  // namespace padlink
