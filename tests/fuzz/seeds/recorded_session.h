// A session of the driver with the simulated sensor, recorded for seeds: a start-up from a
// stored calibration, the pen used on the screen, then a calibration run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace padlink::fuzz {

struct RecordedReport {
    uint64_t ms;  // simulated time at which it went
    std::array<uint8_t, 9> bytes;
};

struct RecordedSession {
    std::vector<RecordedReport> startupIn;  // the sensor's replies during start-up
    std::vector<RecordedReport> runningIn;  // its position reports while the pen is used
    std::vector<RecordedReport> hostOut;    // every report the driver wrote, start to end
};

RecordedSession RecordSession();
// The pen script of the recorded session.
const char* RecordedPenScript();

}  // namespace padlink::fuzz
