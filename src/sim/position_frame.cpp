// The sensor's position frames: the masked 10-byte payload of up to two lights and its reports.
#include "sim/position_frame.h"

#include <algorithm>
#include <cmath>

namespace padlink::sim {

namespace {

// Sensor units to payload units, kept inside the 16-bit field.
uint32_t ToUnits(double value, double perUnit) {
    const double scaled = std::floor(value * perUnit + 0.5);
    return static_cast<uint32_t>(std::clamp(scaled, 0.0, 65535.0));
}

void PutMasked(uint8_t* at, uint32_t value, uint16_t mask) {
    const uint16_t masked = static_cast<uint16_t>((value & 0xFFFF) ^ mask);
    at[0] = static_cast<uint8_t>(masked >> 8);
    at[1] = static_cast<uint8_t>(masked & 0xFF);
}

}  // namespace

PositionPayload EncodePayload(const SensorLight* lights, int count) {
    PositionPayload payload{};
    if (count <= 0) return payload;
    const uint32_t ua = ToUnits(lights[0].u, 32.0);
    const uint32_t va = ToUnits(lights[0].v, 16.0);
    uint32_t su = ua;
    uint32_t sv = va;
    const uint8_t ca = std::max<uint8_t>(lights[0].brightness, 1);
    uint8_t cs = ca;
    if (count >= 2) {
        su = std::min<uint32_t>(ua + ToUnits(lights[1].u, 32.0), 0xFFFF);
        sv = std::min<uint32_t>(va + ToUnits(lights[1].v, 16.0), 0xFFFF);
        cs = static_cast<uint8_t>(ca + std::max<uint8_t>(lights[1].brightness, 1));
    }
    // Byte 5 opens the data report: were it 254 there, the report would read as a header. One
    // 1/32 unit on the sum moves it off that value and costs the second light nothing visible.
    if (((su ^ fw::UMask) & 0xFF) == fw::FrameHeader) su = (su + 1) & 0xFFFF;
    PutMasked(&payload[0], ua, fw::UMask);
    PutMasked(&payload[2], va, fw::VMask);
    PutMasked(&payload[4], su, fw::UMask);
    PutMasked(&payload[6], sv, fw::VMask);
    payload[8] = ca;
    payload[9] = cs;
    return payload;
}

Report NoLightReport() {
    Report report{};
    report[1] = fw::FrameNoLight;
    report[7] = 1;
    return report;
}

void PositionReports(const PositionPayload& payload, Report* header, Report* data) {
    *header = Report{};
    (*header)[1] = fw::FrameHeader;
    std::copy(payload.begin(), payload.begin() + 5, header->begin() + 2);
    (*header)[7] = 6;
    *data = Report{};
    std::copy(payload.begin() + 5, payload.end(), data->begin() + 1);
    (*data)[7] = 5;
}

}  // namespace padlink::sim
