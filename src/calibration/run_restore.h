// Going back to the calibration of before when a run is cancelled or gives up.
#pragma once

#include "device/sensor_running.h"
#include "tables/cal_record.h"
#include "tables/reference_grid.h"

namespace padlink {

// How a run ended.
enum class RunEnd { Completed, Cancelled, GivenUp };

// What a run changes before it stores anything: the active calibration (its captures go
// straight into it) and the reference grid (laid out for the run's targets). The mapping tables
// and the forward model stay those of before until the run builds new ones, so they need no copy.
struct RunSnapshot {
    ActiveCalibration cal;
    ReferenceGrid grid;
};
RunSnapshot TakeRunSnapshot();

// Ends a run that stored nothing: the sensor held, the calibration of before back in place and
// its sensing window sent again, the targets gone, the companion told that the run is over, the
// block's grid that of the calibration in use, a debug line and a line for the person saying
// what happened and which calibration is in use, then the sensor running again (the result). A run
// asked for before start-up installed the sensor's stored record had no calibration of before: the
// stored record is installed then, as start-up would have done. `target` is the target the run
// waited at (from 0) when it gave up.
WorkerEnd EndStoppedRun(const RunSnapshot& before, bool companion, RunEnd end, int target);

}  // namespace padlink
