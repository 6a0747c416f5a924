// The cancel of a calibration run as the user-interface thread hands it over.
#include "calibration/run_control.h"

#include "core/share_block.h"
#include "core/system_state.h"
#include "platform/platform.h"

namespace padlink {

void AskRunToStop() {
    if (ShareLoad(lpShare->DriverState) != Calibrating) {
        Plat().DebugOut("Cancel: no calibration in progress");
        Plat().Tell(Notice::Info, "no calibration run is going on; there is nothing to cancel");
        return;
    }
    Plat().DebugOut("Cancel asked");
    runControl.stopAsked = true;
}

bool RunStopAsked() {
    return runControl.stopAsked.load();
}

void ForgetStopRequest() {
    runControl.stopAsked = false;
}

}  // namespace padlink
