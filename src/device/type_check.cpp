// The device type query: type and version, each followed by its complement.
#include "core/debug_print.h"
#include "core/firmware_constants.h"
#include "core/share_block.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "platform/platform.h"

namespace padlink {

int CheckMiraType(bool* answered) {
    Platform& plat = Plat();
    plat.DebugOut("CheckMiraType");
    Hold();
    plat.SleepMs(100);
    QueueCommand(&fw::CmdType, 1);
    plat.SleepMs(200);
    // Checked before WaitReply, which would end the process on a silent sensor; on this path
    // `answered` stays as the caller set it.
    if (channel.Buff_Count.load() < 4) return 0;
    if (answered != nullptr) *answered = true;

    uint8_t reply[4];
    WaitReply(4, reply);
    // A byte and its complement add up to 255: type 0x21 must come with 0xDE (33 + 222). Type 0 is
    // refused even when its complement matches.
    if (reply[0] + reply[2] == 255 && reply[1] + reply[3] == 255 && reply[0] != 0) {
        ShareStore(lpShare->Type, reply[0]);
        ShareStore(lpShare->Ver, reply[1]);
        DebugPrintf("Type=%2x %2x", reply[0], reply[1]);
        return 1;
    }
    plat.DebugOut("CheckMiraType data error.");
    return 0;
}

}  // namespace padlink
