// Helpers of the simulated sensor's tests: the driver's side of the wire, written independently.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/firmware_constants.h"
#include "sim/sim_sensor.h"

namespace padlink::test {

// Sends `bytes` as the driver's send timer does: up to three per output report.
inline void SendCommand(sim::SimSensor& sensor, const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at < bytes.size(); at += 3) {
        uint8_t report[9] = {};
        const size_t n = bytes.size() - at < 3 ? bytes.size() - at : 3;
        report[1] = static_cast<uint8_t>(n);
        for (size_t i = 0; i < n; ++i) report[2 + i] = bytes[at + i];
        sensor.HostWrite(report);
    }
}

inline std::vector<sim::Report> TakeReports(sim::SimSensor& sensor) {
    std::vector<sim::Report> reports;
    sim::Report report;
    while (sensor.PopReport(report.data())) reports.push_back(report);
    return reports;
}

// The reply stream: payload bytes 1..count of every waiting report, as the driver's reply
// buffer collects them.
inline std::vector<uint8_t> TakeReplyBytes(sim::SimSensor& sensor) {
    std::vector<uint8_t> bytes;
    for (const sim::Report& r : TakeReports(sensor)) {
        for (int i = 0; i < r[7] && i < 6; ++i) bytes.push_back(r[1 + i]);
    }
    return bytes;
}

// A decoded light of a position payload: unmasked and scaled as the driver decodes it.
struct DecodedLight {
    bool present = false;
    double u = 0.0;
    double v = 0.0;
};

struct DecodedPayload {
    DecodedLight first;
    DecodedLight second;
};

inline DecodedPayload DecodePayload(const uint8_t p[10]) {
    auto field = [&](int at, uint16_t mask) {
        return static_cast<uint16_t>(((p[at] << 8) | p[at + 1]) ^ mask);
    };
    const uint16_t ua = field(0, fw::UMask);
    const uint16_t va = field(2, fw::VMask);
    const uint16_t su = field(4, fw::UMask);
    const uint16_t sv = field(6, fw::VMask);
    DecodedPayload out;
    out.first = {p[8] != 0, ua / 32.0, va / 16.0};
    out.second = {static_cast<uint8_t>(p[9] - p[8]) != 0, (su - ua) / 32.0, (sv - va) / 16.0};
    return out;
}

// The driver's encoding of a sensing-window block from scaled entries, written from the wire
// format: check entries 311 and 312, keyed big-endian words, closing sum.
inline std::vector<uint8_t> WindowBlock(std::array<int, 320> low, std::array<int, 320> high) {
    auto check = [](std::array<int, 320>& x, int a, int b) {
        int s = 0;
        for (int i = 0; i < 311; ++i) s = (s + (x[i] & 0xFF)) % 256;
        x[311] = (s + a) % 256;
        x[312] = (s + x[311] + b) % 256;
    };
    check(low, 0x3A, 0x5C);
    check(high, 0x71, 0x0F);
    std::vector<uint8_t> block;
    unsigned sum = 0;
    for (int i = 0; i < 319; ++i) {
        const unsigned k = 7 + i;
        const unsigned w =
            (256u * std::min(low[i], 255) + std::min(high[i], 255) + k * k * k) & 0xFFFF;
        block.push_back(static_cast<uint8_t>(w >> 8));
        block.push_back(static_cast<uint8_t>(w & 0xFF));
        sum = (sum + w) & 0xFFFF;
    }
    block.push_back(static_cast<uint8_t>(sum >> 8));
    block.push_back(static_cast<uint8_t>(sum & 0xFF));
    return block;
}

inline std::vector<uint8_t> OpenWindowBlock(int scaledRows) {
    std::array<int, 320> low{};
    std::array<int, 320> high{};
    high.fill(scaledRows);
    return WindowBlock(low, high);
}

}  // namespace padlink::test
