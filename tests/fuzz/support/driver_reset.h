// The driver's process-wide state put back to where a new process starts, between two inputs.
#pragma once

namespace padlink::fuzz {

// Empties and frees the command channel and puts back the dispatch, the pointer modes, the
// camera trims, the HW.txt settings and the system flags. Leaves the calibration, the reference
// grid and the tables alone: the targets decide what those hold.
void ResetDriverForInput();

}  // namespace padlink::fuzz
