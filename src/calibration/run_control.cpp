// The cancel of a calibration run as the user-interface thread hands it over.
#include "calibration/run_control.h"

#include "calibration/tables/mapping_tables.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "platform/platform.h"

namespace padlink {

RunControl runControl;

void AskRunToStop() {
    if (ShareLoad(lpShare->DriverState) != Calibrating) {
        Plat().DebugOut("Cancel: no calibration in progress");
        Plat().Tell(Notice::Info, "no calibration run is going on; there is nothing to cancel");
        return;
    }
    Plat().DebugOut("Cancel asked");
    runControl.stopAsked = true;
}

void AskForCheck(int columns, int rows) {
    if (ShareLoad(lpShare->DriverState) != Running) {
        Plat().DebugOut("Check: the driver is not running");
        Plat().Tell(Notice::Info, "a check needs the driver running; nothing was checked");
        return;
    }
    if (tables.MapWork.nx == 0) {
        Plat().DebugOut("Check: no calibration to check");
        Plat().Tell(Notice::Info, "there is no calibration to check; calibrate first");
        return;
    }
    runControl.checkColumns = columns;
    runControl.checkRows = rows;
    runControl.checkAsked = true;
}

bool RunStopAsked() {
    return runControl.stopAsked.load();
}

void ForgetStopRequest() {
    runControl.stopAsked = false;
}

}  // namespace padlink
