// A cancelled or given-up run: back to the calibration of before, with nothing of the run kept.
#include "calibration/run_restore.h"

#include <string>

#include "calibration/run_control.h"
#include "calibration/run_numbers.h"
#include "calibration/sense_window_upload.h"
#include "calibration/stored_record_install.h"
#include "companion/cal_messages.h"
#include "core/debug_print.h"
#include "core/share_block.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "device/sensor_running.h"
#include "platform/platform.h"
#include "tables/mapping_tables.h"
#include "tables/sense_bounds.h"

namespace padlink {

namespace {

// Which calibration the driver runs with once the run has stopped.
enum class InUse { Before, Stored, None };

// The run opened the sensing window fully for its light check. The window of the calibration
// of before is built again from its forward model, which the run has not touched; without a
// calibration the sensor had the open window already.
void ResendSenseWindow() {
    if (tables.MapWork.nx == 0) return;
    BuildSenseBounds();
    SBD0();
}

// Puts the calibration of before back. A run asked for before start-up installed the sensor's
// stored record had none: the install that start-up left to it is done now, as start-up would
// have done it.
InUse RestoreCalibration(const RunSnapshot& before) {
    activeCal = before.cal;
    grid = before.grid;
    ResetChannel();
    if (!before.cal.settled) return InstallStoredCalibration() == 1 ? InUse::Stored : InUse::None;
    ResendSenseWindow();
    return tables.MapWork.nx == 0 ? InUse::None : InUse::Before;
}

// The block shows the grid of the calibration in use, as start-up publishes the installed one:
// the next run asked for without a grid of its own takes it as the current calibration's.
void PublishRestoredGrid() {
    if (grid.refNx <= 0) return;
    ShareStore(lpShare->sideSpace, grid.sideSpace);
    ShareStore(lpShare->refNx, grid.refNx);
    ShareStore(lpShare->refNy, grid.refNy);
}

void DebugHowRunEnded(RunEnd end, int target) {
    if (end == RunEnd::Cancelled) {
        Plat().DebugOut("Calibration cancelled");
        return;
    }
    DebugPrintf("Calibration given up at target %d after %d s", target + 1,
                runControl.CalTargetTimeout.load());
}

const char* InUseText(InUse inUse) {
    switch (inUse) {
        case InUse::Before:
            return "the calibration of before the run is in use";
        case InUse::Stored:
            return "the sensor's stored calibration is in use";
        case InUse::None:
            break;
    }
    return "no calibration is in use";
}

void SayHowRunEnded(RunEnd end, int target, InUse inUse) {
    if (end == RunEnd::Cancelled) {
        const std::string text = std::string("calibration cancelled; ") + InUseText(inUse);
        Plat().Tell(Notice::Info, text.c_str());
        Plat().PublishFact("last-run", "cancelled");
        return;
    }
    const std::string text =
        "calibration given up: target " + std::to_string(target + 1) + " saw no pen for " +
        std::to_string(runControl.CalTargetTimeout.load()) + " s; " + InUseText(inUse);
    Plat().Tell(Notice::Warning, text.c_str());
    Plat().PublishFact("last-run", "given-up");
}

}  // namespace

RunSnapshot TakeRunSnapshot() {
    return {activeCal, grid};
}

WorkerEnd EndStoppedRun(const RunSnapshot& before, bool companion, RunEnd end, int target) {
    DebugHowRunEnded(end, target);
    Hold();
    const InUse inUse = RestoreCalibration(before);
    if (companion) Plat().SendCalMessage(kCalMessage, kCalStored, 0);
    Plat().Repaint();
    // A request written during the run would start another one at once: the person wanted out.
    ShareStore(lpShare->CalibF, 0);
    PublishRestoredGrid();
    SayHowRunEnded(end, target, inUse);
    ForgetStopRequest();
    PublishRunEnded();
    return LetSensorRun();
}

}  // namespace padlink
