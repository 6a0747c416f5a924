// Stopping and starting the sensor's position output.
#include "core/firmware_constants.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "platform/platform.h"

namespace padlink {

void Hold() {
    Platform& plat = Plat();
    plat.DebugOut("<Hold ");
    QueueCommand(&fw::CmdHold, 1);
    plat.SleepMs(100);
    ResetChannel();
    // Position data that was already on its way when the sensor stopped.
    if (channel.Buff_Count.load() > 0) {
        plat.SleepMs(100);
        ResetChannel();
    }
    plat.DebugOut("Hlod>\n");
}

void Run() {
    Plat().DebugOut("<Run ");
    QueueCommand(&fw::CmdRun, 1);
    Plat().DebugOut("Run>");
}

}  // namespace padlink
