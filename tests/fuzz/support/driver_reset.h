// The driver's process-wide state put back to where a new process starts, between two inputs.
#pragma once

namespace padlink::fuzz {

// ResetDriverState less the mapping tables and the search's tables: a target keeps those from one
// input to the next (they hold what the last build made, which a build from the same calibration
// makes again; see table_memo.cpp), and zeroing their tens of megabytes would cost every input.
void ResetDriverForInput();

}  // namespace padlink::fuzz
