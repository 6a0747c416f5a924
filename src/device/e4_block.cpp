// The 64-byte E4 block in the sensor's memory: reading it, and writing it with its checksum.
#include "core/byte_line.h"
#include "core/firmware_constants.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "platform/platform.h"

namespace padlink {

uint16_t E4Checksum(const uint8_t block[64]) {
    uint32_t sum = 0;
    for (int i = 0; i <= 60; ++i) {
        sum += static_cast<uint32_t>(block[i] + fw::E4AddE1) *
               static_cast<uint32_t>(block[i + 1] + fw::E4AddE2);
    }
    return static_cast<uint16_t>(sum);
}

int DownE4(uint8_t block[64]) {
    Hold();
    Plat().SleepMs(200);
    ResetChannel();
    QueueCommand(&fw::CmdReadE4, 1);
    WaitReply(fw::E4BlockSize, block);
    DebugBytes("E4 read: ", block, fw::E4BlockSize);
    return 1;
}

int UpE4(uint8_t block[64]) {
    Platform& plat = Plat();
    uint16_t sum = E4Checksum(block);
    block[62] = static_cast<uint8_t>(sum >> 8);
    block[63] = static_cast<uint8_t>(sum);
    ResetChannel();
    QueueCommand(&fw::CmdWriteE4, 1);
    plat.SleepMs(100);
    QueueCommand(block, fw::E4BlockSize);
    plat.SleepMs(100);
    // The sensor's answer is not read; it stays until the next reset.
    for (int extra = 0; extra < 3 && channel.Buff_Count.load() == 0; ++extra) plat.SleepMs(100);
    return 1;
}

}  // namespace padlink
