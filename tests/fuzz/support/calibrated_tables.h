// The mapping tables of a sensor calibrated on the simulated camera, for targets whose inputs
// do not change the calibration: built once per process.
#pragma once

#include "platform/recording/recording_platform.h"

namespace padlink::fuzz {

// The sensor type the tables are built for (Zeto family, the simulated sensor's default).
inline constexpr int kCalibratedType = 0x41;

// Installs the record that a calibration on the simulated camera's screen stores (4 x 3 targets,
// side space 5), lays out its grid and builds the tables with the geometry of kCalibratedType.
// The first call builds; later calls only put the grid, the scales and the geometry back (an
// input may have changed them). Needs `plat` installed and the shared block in place.
void UseCalibratedTables(RecordingPlatform& plat);

}  // namespace padlink::fuzz
