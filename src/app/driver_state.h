// The driver's state as a whole: every module's state back at its start at once.
#pragma once

namespace padlink {

// Puts the state of every module back to its value at process start: the settings, the shared
// flags, the current point and report clock, the sensor link, the command channel, the camera
// trims, the active calibration, the grid, the tables, the report dispatch and the pointer modes.
// The shared block itself (lpShare and what it points to) is left as it is.
void ResetDriverState();

// The same, but the mapping tables and the search's tables keep what the last build made: tens of
// megabytes that a caller which builds them again from the same calibration (the fuzz targets,
// between two inputs) need not zero.
void ResetDriverStateExceptTables();

}  // namespace padlink
