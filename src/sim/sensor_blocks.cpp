// The blocks the simulated sensor keeps and checks: E4 block, calibration record, sensing window.
#include "sim/sensor_blocks.h"

#include <algorithm>

namespace padlink::sim {

namespace {

// Entries 311 and 312 of each array carry its check; entry 319 is never sent.
constexpr int kCheckEntry = 311;
constexpr int kSentEntries = 319;

int KeyCube(int entry) {
    const uint32_t k = static_cast<uint32_t>(fw::SenseKeyStart + entry);
    return static_cast<int>((k * k * k) & 0xFFFF);
}

bool CheckEntriesHold(const std::array<int, fw::SenseColumns>& entries, int addA, int addB) {
    int sum = 0;
    for (int i = 0; i < kCheckEntry; ++i) sum += entries[i] & 0xFF;
    const int e311 = (sum + addA) & 0xFF;
    const int e312 = (sum + e311 + addB) & 0xFF;
    return entries[kCheckEntry] == e311 && entries[kCheckEntry + 1] == e312;
}

// The sent column nearest to `column` that carries a window of its own.
int WindowSource(int column) {
    if (column == kCheckEntry) return kCheckEntry - 1;
    if (column == kCheckEntry + 1) return kCheckEntry + 2;
    if (column >= kSentEntries) return kSentEntries - 1;
    return column;
}

}  // namespace

uint16_t E4Checksum(const uint8_t block[fw::E4BlockSize]) {
    uint32_t sum = 0;
    for (int i = 0; i <= 60; ++i) {
        sum += static_cast<uint32_t>(block[i] + fw::E4AddE1) *
               static_cast<uint32_t>(block[i + 1] + fw::E4AddE2);
    }
    return static_cast<uint16_t>(sum & 0xFFFF);
}

bool E4ChecksumHolds(const uint8_t block[fw::E4BlockSize]) {
    const uint16_t sum = E4Checksum(block);
    return block[62] == (sum >> 8) && block[63] == (sum & 0xFF);
}

void SealE4(uint8_t block[fw::E4BlockSize]) {
    const uint16_t sum = E4Checksum(block);
    block[62] = static_cast<uint8_t>(sum >> 8);
    block[63] = static_cast<uint8_t>(sum & 0xFF);
}

uint8_t RecordChecksum(const uint8_t record[fw::CalRecordSize]) {
    uint32_t sum = fw::CalRecordAdd;
    for (int i = 0; i < fw::CalRecordSize - 1; ++i) sum += record[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

Flash NewDeviceFlash() {
    Flash flash;
    // Device code, five identification bytes, four bytes of production data; trims of -1 (0xFF)
    // give dG = dRow = dCol = 0 on the driver's side.
    const uint8_t head[] = {0x5A, 0x50, 0x44, 0x4C, 0x4E, 0x4B, 0x01,
                            0x00, 0x00, 0x07, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(head), std::end(head), flash.e4.begin());
    SealE4(flash.e4.data());
    flash.record.fill(0x6F);
    return flash;
}

SenseWindow OpenSenseWindow(int rowLimit) {
    SenseWindow window;
    window.lowRow.fill(0);
    window.highRow.fill(rowLimit);
    return window;
}

bool SeesLight(const SenseWindow& window, int rowLimit, double u, double v) {
    if (!(u >= 0.0 && u < rowLimit && v >= 0.0 && v < 2.0 * fw::SenseColumns)) return false;
    const int column = static_cast<int>(v * 0.5);
    return window.lowRow[column] <= u && u < window.highRow[column] + 1;
}

SenseVerdict DecodeSenseBlock(const uint8_t block[fw::SenseBlockSize], int scale,
                              SenseWindow* window) {
    std::array<int, fw::SenseColumns> low{};
    std::array<int, fw::SenseColumns> high{};
    uint32_t sum = 0;
    for (int i = 0; i < kSentEntries; ++i) {
        const uint32_t word = (static_cast<uint32_t>(block[2 * i]) << 8) | block[2 * i + 1];
        sum += word;
        const uint32_t plain = (word - static_cast<uint32_t>(KeyCube(i))) & 0xFFFF;
        low[i] = static_cast<int>(plain >> 8);
        high[i] = static_cast<int>(plain & 0xFF);
    }
    const uint32_t sent = (static_cast<uint32_t>(block[638]) << 8) | block[639];
    if ((sum & 0xFFFF) != sent) return SenseVerdict::BadSum;
    if (!CheckEntriesHold(low, fw::SenseLowAddA, fw::SenseLowAddB)) {
        return SenseVerdict::BadCheckLow;
    }
    if (!CheckEntriesHold(high, fw::SenseHighAddA, fw::SenseHighAddB)) {
        return SenseVerdict::BadCheckHigh;
    }
    // Rows went out divided (truncated) by the scale: the low row scales straight back, the high
    // row covers every row that truncates to it.
    for (int c = 0; c < fw::SenseColumns; ++c) {
        const int from = WindowSource(c);
        window->lowRow[c] = low[from] * scale;
        window->highRow[c] = high[from] * scale + scale - 1;
    }
    return SenseVerdict::Accepted;
}

}  // namespace padlink::sim
