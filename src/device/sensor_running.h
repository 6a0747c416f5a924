// The end of every worker that talks to the sensor: the sensor runs again, and how the worker
// ended goes back to the owner of the driver's mode.
#pragma once

namespace padlink {

// How a worker (start-up, calibration run, check) ended.
enum class WorkerEnd {
    // The sensor runs: position reports drive the pointer again.
    Running,
    // Start-up let the sensor run for a calibration request that was pending; the driver stays
    // out of running until the run that the next report starts has ended.
    RequestWaiting,
};

// Starts the sensor's position output, says so and runs `beforeSwitch` when given (the
// start-up's tone). Returns Running, for the worker to hand on.
WorkerEnd LetSensorRun(void (*beforeSwitch)() = nullptr);

}  // namespace padlink
