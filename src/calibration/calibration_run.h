// The calibration run: the thread that teaches the driver where the screen lies in the image.
#pragma once

#include <optional>

#include "calibration/capture_spread.h"
#include "calibration/run_restore.h"
#include "core/point.h"
#include "device/sensor_running.h"

namespace padlink {

// The calibration run, on the worker thread that the report dispatch starts with the command
// channel's lease. Returns how it ended; the owner of the driver's mode switches the mode and
// gives the channel back.
WorkerEnd CalibrationRun();

// Whether a run or a check draws its targets itself: when HW.txt asks for the dots, or when no
// companion program is there to show them.
bool DrawsTargets();

// Opens the sensing window, tests the camera for light and runs the light handling when some
// is seen; false when the run was cancelled meanwhile (the camera has its setting back).
bool StrayLightCheck();
// 1 when the camera sees any light with the raised camera setting, else 0.
int LightSeen();
// The light handling procedure of the sensor's family (command 'B').
void RunES();
// The next position frame in the reply stream as a sensor point (u, v); none for no light or an
// invalid position.
std::optional<Point> CalSample();
// Waits until the pen is out of view, then until it is seen three times in a row; the mean of
// those three samples goes to *sensor and the result is Completed. A cancel, or a wait longer
// than CalTargetTimeout seconds (when not 0), ends it early with Cancelled or GivenUp. The three
// samples themselves go to `samples` when given.
RunEnd CapturePoint(Point* sensor, CaptureSamples* samples = nullptr);

}  // namespace padlink
