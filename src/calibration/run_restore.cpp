// A cancelled or given-up run: back to the calibration of before, with nothing of the run kept.
#include "calibration/run_restore.h"

#include <string>

#include "calibration/run_control.h"
#include "calibration/run_numbers.h"
#include "calibration/sense_window_upload.h"
#include "calibration/tables/mapping_tables.h"
#include "calibration/tables/sense_bounds.h"
#include "companion/cal_messages.h"
#include "core/debug_print.h"
#include "core/share_block.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "device/switch_to_running.h"
#include "platform/platform.h"

namespace padlink {

namespace {

// The run opened the sensing window fully for its light check. The window of the calibration
// of before is built again from its forward model, which the run has not touched; without a
// calibration the sensor had the open window already.
void ResendSenseWindow() {
    if (tables.MapWork.nx == 0) return;
    BuildSenseBounds();
    SBD0();
}

void SayHowRunEnded(RunEnd end, int target) {
    if (end == RunEnd::Cancelled) {
        Plat().DebugOut("Calibration cancelled");
        Plat().Tell(Notice::Info,
                    "calibration cancelled; the calibration of before the run is in use");
        Plat().PublishFact("last-run", "cancelled");
        return;
    }
    const int seconds = runControl.CalTargetTimeout.load();
    DebugPrintf("Calibration given up at target %d after %d s", target + 1, seconds);
    const std::string text = "calibration given up: target " + std::to_string(target + 1) +
                             " saw no pen for " + std::to_string(seconds) +
                             " s; the calibration of before the run is in use";
    Plat().Tell(Notice::Warning, text.c_str());
    Plat().PublishFact("last-run", "given-up");
}

}  // namespace

RunSnapshot TakeRunSnapshot() {
    return {activeCal, grid};
}

void EndStoppedRun(const RunSnapshot& before, bool companion, RunEnd end, int target) {
    SayHowRunEnded(end, target);
    Hold();
    activeCal = before.cal;
    grid = before.grid;
    ResetChannel();
    ResendSenseWindow();
    if (companion) Plat().SendCalMessage(kCalMessage, kCalStored, 0);
    Plat().Repaint();
    // A request written during the run would start another one at once: the person wanted out.
    ShareStore(lpShare->CalibF, 0);
    ForgetStopRequest();
    PublishRunEnded();
    SwitchToRunning();
}

}  // namespace padlink
