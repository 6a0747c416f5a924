// The simulated sensor as the driver's transports see it: 9-byte reports in both directions,
// paced by the sensor's own clock (a frame every 10 ms while it runs).
#pragma once

#include <array>
#include <cstdint>
#include <deque>

namespace padlink::sim {

using Report = std::array<uint8_t, 9>;

class SimSensor {
  public:
    virtual ~SimSensor() = default;
    // An output report from the driver (byte 1 count, bytes 2..4 command bytes).
    virtual void HostWrite(const uint8_t report[9]) = 0;
    // Moves the sensor's clock forward to `nowMs` (milliseconds, monotonic), producing the
    // input reports that fall due on the way.
    virtual void AdvanceTo(uint64_t nowMs) = 0;
    // Takes the oldest input report that is waiting; false when none is.
    virtual bool PopReport(uint8_t report[9]) = 0;
    // A new host has connected (a new client of the TCP server, a new open): the sensor starts
    // as from power-up, with half-received commands and unread reports dropped. Its flash stays.
    virtual void Reconnect() {}
};

}  // namespace padlink::sim
