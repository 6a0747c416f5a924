// A sensor's flash holding a calibration record that fits its camera: what a calibration run on
// the simulated sensor leaves behind, made without running one.
#pragma once

#include "sim/cal_responder.h"
#include "sim/camera.h"
#include "sim/sensor_blocks.h"

namespace padlink::test {

// The record of a calibration on `grid`, each reference target seen exactly where the camera
// shows it, with its checksum byte set.
sim::CalRecordBytes RecordForCamera(const sim::CameraConfig& camera = {},
                                    const sim::CalGrid& grid = {});

// A new device's flash with that record stored.
sim::Flash CalibratedFlash(const sim::CameraConfig& camera = {}, const sim::CalGrid& grid = {});

}  // namespace padlink::test
