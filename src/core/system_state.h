// Process-wide flags shared by the reader, start-up and calibration threads.
#pragma once

#include <atomic>
#include <cstdint>

namespace padlink {

// 1 while position reports drive the pointer, 0 during start-up and calibration.
extern std::atomic<int> SystemRunning;
// E4 block byte 0 as the start-up sequence read it; 0 until then. The report dispatch copies it
// into the shared block on every report.
extern std::atomic<uint8_t> DeviceCode;

}  // namespace padlink
