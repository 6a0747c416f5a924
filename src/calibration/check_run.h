// The check of a calibration: the pen at points that were not calibrated, each mapped through
// the current tables and compared with where it was shown. Stores nothing.
#pragma once

#include <vector>

#include "device/sensor_running.h"

namespace padlink {

struct CheckPoint {
    int x = 0;  // where the target was shown, in screen pixels
    int y = 0;
    double mappedX = 0.0;  // where the current tables put the pen
    double mappedY = 0.0;
    double error = 0.0;  // the distance between the two, in pixels
};

// The targets of a check: the centres of `columns` x `rows` cells laid evenly over the area
// between the calibration's outer targets; 0 x 0 takes the cells between its own targets.
std::vector<CheckPoint> CheckTargets(int columns, int rows);

// The check, on the worker thread that the report dispatch starts with the command channel's
// lease once pointer output has stopped. Shows each target as a run does, captures the pen there,
// publishes the errors and lets the sensor run again. Cancelled and given up like a run. Returns
// how it ended, for the owner of the driver's mode.
WorkerEnd CheckRun();

}  // namespace padlink
