// The calibration run. For now it only hands the driver back to running.
#include "calibration/calibration_run.h"

#include "app/share_block.h"
#include "app/system_state.h"
#include "device/command_channel.h"

namespace padlink {

void CalibrationRun(void*) {
    SystemRunning = 1;
    ShareStore(lpShare->DriverState, Running);
    ReleaseChannel();
}

}  // namespace padlink
