// The clock of pointer output: position and no-light reports counted in running mode.
#pragma once

namespace padlink {

// Touched only on the reader thread (the report dispatch and the pointer output it calls).
extern int ReportCount;

}  // namespace padlink
