// Switching the driver to running at the end of the start-up sequence or a calibration run.
#include "device/switch_to_running.h"

#include "core/share_block.h"
#include "core/system_state.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "platform/platform.h"

namespace padlink {

void SwitchToRunning(void (*beforeSwitch)()) {
    Run();
    Plat().DebugOut("System running ......");
    if (beforeSwitch != nullptr) beforeSwitch();
    sys.SystemRunning = 1;
    ShareStore(lpShare->DriverState, Running);
    // Released last: a calibration request waiting for the channel finds the driver running.
    ReleaseChannel();
}

}  // namespace padlink
