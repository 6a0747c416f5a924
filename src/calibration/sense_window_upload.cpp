// The sensing-window upload: the boundary table as a keyed 640-byte block.
#include "calibration/sense_window_upload.h"

#include "core/debug_print.h"
#include "core/device_family.h"
#include "core/firmware_constants.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "platform/platform.h"
#include "tables/sense_bounds.h"

namespace padlink {

namespace {

// Entries 0 to 318 go out; 311 and 312 carry the checks, 319 is not sent.
constexpr int kSentEntries = 319;
constexpr int kCheckEntry = 311;
// Polls for the sensor's verdict once the block is queued.
constexpr uint32_t kVerdictPollMs = 2000;
constexpr int kVerdictPolls = 10;

// Entries 311 and 312 of one array: the sum of the low bytes of entries 0 to 310 and two addends.
void SetCheckEntries(int* rows, int addA, int addB) {
    uint32_t sum = 0;
    for (int i = 0; i < kCheckEntry; ++i) sum += static_cast<uint32_t>(rows[i]) & 0xFF;
    sum &= 0xFF;
    rows[kCheckEntry] = static_cast<int>((sum + static_cast<uint32_t>(addA)) & 0xFF);
    rows[kCheckEntry + 1] =
        static_cast<int>((sum + static_cast<uint32_t>(rows[kCheckEntry]) + addB) & 0xFF);
}

}  // namespace

void BuildSenseBlock(bool mira, uint8_t block[640]) {
    const int scale = mira ? fw::SenseScaleMira : fw::SenseScaleZeto;
    for (int i = 0; i < kSenseColumns; ++i) {
        senseBounds.SenseRowLow[i] /= scale;
        senseBounds.SenseRowHigh[i] /= scale;
    }
    SetCheckEntries(senseBounds.SenseRowLow, fw::SenseLowAddA, fw::SenseLowAddB);
    SetCheckEntries(senseBounds.SenseRowHigh, fw::SenseHighAddA, fw::SenseHighAddB);

    uint32_t sum = 0;
    for (int i = 0; i < kSentEntries; ++i) {
        if (senseBounds.SenseRowLow[i] > 255) senseBounds.SenseRowLow[i] = 255;
        if (senseBounds.SenseRowHigh[i] > 255) senseBounds.SenseRowHigh[i] = 255;
        uint32_t key = static_cast<uint32_t>(fw::SenseKeyStart + i);
        // Unsigned arithmetic keeps the word mod 65536 whatever the entries hold.
        uint32_t word = (256u * static_cast<uint32_t>(senseBounds.SenseRowLow[i]) +
                         static_cast<uint32_t>(senseBounds.SenseRowHigh[i]) + key * key * key) &
                        0xFFFF;
        block[2 * i] = static_cast<uint8_t>(word >> 8);
        block[2 * i + 1] = static_cast<uint8_t>(word);
        sum = (sum + word) & 0xFFFF;
    }
    block[2 * kSentEntries] = static_cast<uint8_t>(sum >> 8);
    block[2 * kSentEntries + 1] = static_cast<uint8_t>(sum);
}

int SBD0() {
    Platform& plat = Plat();
    plat.DebugOut("SBD0 ------- ");
    QueueCommand(&fw::CmdSenseWindow, 1);
    // One buffer for both answers: bytes of the verdict that never come show the first answer.
    uint8_t reply[4] = {};
    WaitReply(3, reply);
    if (reply[0] != fw::ReplySenseReady) return 0;

    uint8_t block[fw::SenseBlockSize];
    BuildSenseBlock(IsMiraFamily(), block);
    QueueCommand(block, fw::SenseBlockSize);
    plat.DebugOut("To read 4: ");
    for (int poll = 0; poll < kVerdictPolls; ++poll) {
        plat.SleepMs(kVerdictPollMs);
        if (channel.Buff_Count.load() >= 4) break;
    }
    TakeReply(reply, 4);
    DebugPrintf("%2x %2x %2x %2x", reply[0], reply[1], reply[2], reply[3]);
    for (uint8_t byte : reply) {
        if (byte != fw::ReplySenseAccepted) return 0;
    }
    return 1;
}

}  // namespace padlink
