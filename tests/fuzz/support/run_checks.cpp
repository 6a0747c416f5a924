// The checks after a calibration run.
#include "fuzz/support/run_checks.h"

#include <vector>

#include "core/system_state.h"
#include "device/command_channel.h"
#include "fuzz/support/require.h"
#include "fuzz/support/verbose.h"
#include "sim/cal_responder.h"

namespace padlink::fuzz {

namespace {

// Judges a finished calibration run: first the driver's state, then, if the flash record changed
// and targets were shown, the grid read back from that record against those targets. The
// comparison goes index by index, so the same points in another order count as different.
bool SameTargets(const std::vector<sim::PenState>& laid, const std::vector<ShownTarget>& shown) {
    if (laid.size() != shown.size()) return false;
    for (size_t k = 0; k < laid.size(); ++k) {
        if (laid[k].x != shown[k].x || laid[k].y != shown[k].y) return false;
    }
    return true;
}

}  // namespace

void RequireRunEnded(SimDriver& driver, const sim::Flash& before) {
    Require(sys.SystemRunning.load() == 1, "the calibration run ended without the driver running");
    Require(!ChannelClaimed(), "the calibration run ended without releasing the channel");
    const sim::Flash after = driver.Sensor().Device().FlashContents();
    const std::vector<ShownTarget>& shown = driver.Plat().Shown();
    // Without targets shown (no companion window, no circles) there is nothing to compare.
    if (after.record == before.record || shown.empty()) return;
    // Told before the two checks below, because a failed Require aborts and the record's values
    // would then not be seen.
    Tell("calibration run: record stored with rows %d, side space %d, aspect %d", after.record[0],
         after.record[1], after.record[2]);
    sim::CalGrid grid;
    // GridTargets reads the grid only after the record was accepted, since Require does not return
    // on false.
    Require(sim::GridOfRecord(after.record, &grid),
            "the stored calibration record holds a grid that the next start refuses");
    Require(SameTargets(sim::GridTargets(grid, kSimScreenW, kSimScreenH), shown),
            "the stored calibration record lays out other targets than the run showed");
}

}  // namespace padlink::fuzz
