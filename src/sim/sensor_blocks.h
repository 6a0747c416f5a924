// The blocks the simulated sensor keeps and checks: E4 block, calibration record, sensing window.
#pragma once

#include <array>
#include <cstdint>

#include "core/firmware_constants.h"

namespace padlink::sim {

using E4Block = std::array<uint8_t, fw::E4BlockSize>;
using CalRecordBytes = std::array<uint8_t, fw::CalRecordSize>;
using SenseBlock = std::array<uint8_t, fw::SenseBlockSize>;

// What the sensor keeps in flash across power cycles.
struct Flash {
    E4Block e4{};
    CalRecordBytes record{};
};

// S = sum of (b[i] + e1) * (b[i+1] + e2) for i = 0..60, mod 65536.
uint16_t E4Checksum(const uint8_t block[fw::E4BlockSize]);
bool E4ChecksumHolds(const uint8_t block[fw::E4BlockSize]);
// Writes the checksum into bytes 62 (high) and 63 (low).
void SealE4(uint8_t block[fw::E4BlockSize]);

// Byte 255 of a record: (sum of bytes 0..254 + the record addend) mod 256.
uint8_t RecordChecksum(const uint8_t record[fw::CalRecordSize]);

// A device fresh from the factory: an E4 block with a device code, identification bytes, zero
// trims and a valid checksum, and a record never written (all 0x6F).
Flash NewDeviceFlash();

// The sensing window in sensor rows: a light at (u, v) is seen when column trunc(v / 2) lies in
// the image and lowRow <= u <= highRow there. A column with lowRow > highRow sees nothing.
struct SenseWindow {
    std::array<int, fw::SenseColumns> lowRow{};
    std::array<int, fw::SenseColumns> highRow{};
};

// Every column open over all rows of the family (the state at power-up).
SenseWindow OpenSenseWindow(int rowLimit);
bool SeesLight(const SenseWindow& window, int rowLimit, double u, double v);

// Why a sensing-window block was refused; Accepted when every check held.
enum class SenseVerdict { Accepted, BadSum, BadCheckLow, BadCheckHigh };

// Checks a 640-byte block (word keys, the check entries 311 and 312 of both arrays, the closing
// sum) and, when it holds, fills `window` with its columns scaled back to rows by `scale`.
// The columns that carry no window of their own (the check columns 311, 312 and the unsent 319)
// take the window of their nearest sent neighbour.
SenseVerdict DecodeSenseBlock(const uint8_t block[fw::SenseBlockSize], int scale,
                              SenseWindow* window);

}  // namespace padlink::sim
