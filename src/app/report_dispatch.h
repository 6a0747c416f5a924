// The dispatch of every input report: calibration request, position reports, or command replies.
#pragma once

#include <cstdint>

namespace padlink {

// Touched only on the reader thread.
struct ReportDispatch {
    // Bytes 2 to 6 of the most recent header report: the first half of the next position
    // payloads.
    uint8_t HeaderBytes[5] = {};

    void Reset() { *this = ReportDispatch{}; }
};
extern ReportDispatch dispatch;

// The report sink handed to OpenSensor: passes the report to the dialog given as context.
void SensorReportSink(uint8_t* report, void* context);

}  // namespace padlink
