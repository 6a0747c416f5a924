// The sensor's position frames: the masked 10-byte payload of up to two lights and its reports.
#pragma once

#include <array>
#include <cstdint>

#include "sim/firmware.h"

namespace padlink::sim {

using PositionPayload = std::array<uint8_t, 10>;

// The payload of one or two lights (the first is the one the driver prefers): UA, VA of the
// first light and the sums SU, SV of both in 1/32 and 1/16 units, masked and big-endian, then
// the first light's marker and the marker over both. With one light the sums are its own
// values and the two markers are equal.
PositionPayload EncodePayload(const SensorLight* lights, int count);

// The no-light report (count 1, byte 1 = 255).
Report NoLightReport();
// The header report (byte 1 = 254, bytes 2..6 = payload 0..4) and the data report (bytes 1..5
// = payload 5..9, count 5).
void PositionReports(const PositionPayload& payload, Report* header, Report* data);

}  // namespace padlink::sim
