// The cancel of a calibration run as the user-interface thread hands it over.
#include "calibration/run_control.h"

#include <string>

#include "core/debug_print.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "platform/platform.h"
#include "tables/mapping_tables.h"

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

namespace {

// The grid comes from outside the driver (a signal's value): anything but the calibration's own
// cells or a grid padlinkctl check would ask for is refused, so that a stray value cannot start a
// check of thousands of points with the pointer off until it is cancelled.
bool CheckGridTaken(int columns, int rows) {
    if ((columns == 0 && rows == 0) || CheckCellsFit(columns, rows)) return true;
    DebugPrintf("Check: grid %d x %d refused", columns, rows);
    const std::string text = "a check's grid must have " + std::to_string(kMinCheckCells) + " to " +
                             std::to_string(kMaxCheckCells) + " cells along each side; " +
                             std::to_string(columns) + " x " + std::to_string(rows) +
                             " is refused and nothing was checked";
    Plat().Tell(Notice::Warning, text.c_str());
    return false;
}

}  // namespace

void AskForCheck(int columns, int rows) {
    if (!CheckGridTaken(columns, rows)) return;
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
