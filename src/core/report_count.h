// The clock of pointer output: position and no-light reports counted in running mode.
#pragma once

namespace padlink {

// Touched only on the reader thread (the report dispatch and the pointer output it calls).
struct ReportClock {
    int ReportCount = 0;

    void Reset() { *this = ReportClock{}; }
};
extern ReportClock reportClock;

// Adds one report to the clock. The clock wraps like the 32-bit counter it is; its users take
// differences as unsigned numbers.
inline void AdvanceReportCount() {
    reportClock.ReportCount = static_cast<int>(static_cast<unsigned>(reportClock.ReportCount) + 1u);
}

}  // namespace padlink
