// Process-wide flags shared by the reader, start-up and calibration threads.
#pragma once

#include <atomic>
#include <cstdint>

namespace padlink {

struct SystemState {
    // 1 while position reports drive the pointer, 0 during start-up and calibration.
    std::atomic<int> SystemRunning{0};
    // E4 block byte 0 as the start-up sequence read it; 0 until then. The report dispatch copies
    // it into the shared block on every report.
    std::atomic<uint8_t> DeviceCode{0};
    // 1 when the driver created the shared block itself (no companion), 0 when it opened the
    // companion's.
    std::atomic<int> StandAlone{0};

    // Back to the flags at process start.
    void Reset() {
        SystemRunning = 0;
        DeviceCode = 0;
        StandAlone = 0;
    }
};
extern SystemState sys;

}  // namespace padlink
