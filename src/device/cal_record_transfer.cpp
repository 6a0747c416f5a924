// The 256-byte calibration record in the sensor's memory: download and upload with its checksum.
#include "core/byte_line.h"
#include "core/debug_print.h"
#include "core/firmware_constants.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "platform/platform.h"

namespace padlink {

// Moves the calibration record over the command channel, with byte 255 as its checksum: the low
// byte of fw::CalRecordAdd plus bytes 0 to 254. DownCAL compares that byte after reading, and
// UpCAL writes it into the caller's buffer before sending. Silence ends the driver inside
// WaitReply, so a 0 means a wrong checksum or an unexpected reply.
uint8_t CalRecordChecksum(const uint8_t record[256]) {
    uint32_t sum = fw::CalRecordAdd;
    for (int i = 0; i < 255; ++i) sum += record[i];
    return static_cast<uint8_t>(sum);
}

int DownCAL(uint8_t record[256]) {
    Platform& plat = Plat();
    plat.DebugOut("1");
    Hold();
    // Drops unread bytes of earlier replies, which would otherwise be taken for the start of the
    // record.
    ResetChannel();
    plat.DebugOut("2");
    QueueCommand(&fw::CmdReadCal, 1);
    plat.DebugOut("3");
    WaitReply(fw::CalRecordSize, record);
    DebugBytes("", record, 255);
    if (record[255] == CalRecordChecksum(record)) return 1;
    plat.DebugOut("DownCAL: checksum error");
    return 0;
}

int UpCAL(uint8_t record[256]) {
    Platform& plat = Plat();
    QueueCommand(&fw::CmdWriteCal, 1);
    plat.SleepMs(100);
    record[255] = CalRecordChecksum(record);
    DebugBytes("", record, 255);
    QueueCommand(record, fw::CalRecordSize);
    plat.SleepMs(1000);
    uint8_t reply = 0;
    int got = WaitReply(1, &reply);
    DebugPrintf("UpCAL read %d: %x", got, reply);
    if (reply == fw::ReplyCalStored) {
        plat.DebugOut("UpCAL ok");
        return 1;
    }
    plat.DebugOut("UpCAL error");
    return 0;
}

}  // namespace padlink
