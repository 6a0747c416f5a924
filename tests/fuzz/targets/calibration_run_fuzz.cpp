// Fuzz target: the companion writing the shared block at any moment of a calibration run, in
// simulated time, against the simulated sensor and the person at the screen.
//
// Input: a byte of flags (companion window, DotOn, stand-alone, sensor family, stray light, a grid
// of the input's own), that grid (else 4 x 3 with side space 5), then the companion's later
// writes (see CompanionWrites). Most inputs keep the usual grid: their runs capture the same
// calibration, whose tables are then kept from one input to the next. The request is taken by the
// next report; the run then goes on this thread. After a run that ends, the driver must be running
// again, and a record stored in the sensor must lay out exactly the targets that were shown, as the
// next start will read it.
#include <cstdint>

#include "app/driver_mode.h"
#include "calibration/calibration_run.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/run_checks.h"
#include "fuzz/support/sim_driver.h"
#include "fuzz/support/verbose.h"
#include "settings/hw_settings.h"
#include "sim/sensor_blocks.h"
#include "tables/cal_record.h"

namespace padlink::fuzz {
namespace {

// Simulated time an input may take: a run of 49 targets with the light handling fits.
constexpr uint64_t kBudgetMs = 60000;
// How long the request may wait for the report that takes it.
constexpr uint64_t kRequestWaitMs = 50;

struct RunFlags {
    bool companionWindow, dotOn, standAlone, mira, strayLight, ownGrid;
};

RunFlags ReadFlags(FuzzInput& in) {
    uint8_t b = in.Byte();
    return {(b & 1) == 0, (b & 2) == 0, (b & 4) != 0, (b & 8) != 0, (b & 16) != 0, (b & 32) != 0};
}

// The driver runs, as after a start; the companion asks for the run (see RunOneInput).
void PrepareDriver(SimDriver& driver, const RunFlags& flags) {
    ShareBlock& block = driver.Block();
    ShareStore(block.Type, flags.mira ? 0x21 : 0x41);
    ShareStore(block.Ver, 2);
    driver.UseCoarseGeometry();
    driver.Plat().SetCalWindow(flags.companionWindow);
    hw.DotOn = flags.dotOn ? 1 : 0;
    sys.StandAlone = flags.standAlone ? 1 : 0;
    // Start-up has read the sensor's record (a blank one, below): a run that stops goes back to
    // what it found.
    activeCal.settled = true;
    sys.SystemRunning = 1;
    ShareStore(block.DriverState, Running);
}

void Connect(SimDriver& driver, const RunFlags& flags) {
    sim::SimOptions options;
    options.firmware.type = flags.mira ? 0x21 : 0x41;
    options.strayLight = flags.strayLight;
    options.responder = QuickResponder();
    driver.Connect(options, sim::NewDeviceFlash());
}

void RunOneInput(FuzzInput& in) {
    SimDriver driver;
    const RunFlags flags = ReadFlags(in);
    PrepareDriver(driver, flags);
    Connect(driver, flags);
    ShareBlock& block = driver.Block();
    ShareStore(block.refNx, flags.ownGrid ? BlockValue(in) : 4);
    ShareStore(block.refNy, flags.ownGrid ? BlockValue(in) : 3);
    ShareStore(block.sideSpace, flags.ownGrid ? BlockValue(in) : 5);
    driver.Companion().Read(in);
    const sim::Flash before = driver.Sensor().Device().FlashContents();

    driver.Plat().SetTimeBudget(kBudgetMs);
    driver.StartCompanion();
    ShareStore(block.CalibF, 1);
    for (uint64_t ms = 0;
         ms < kRequestWaitMs && driver.Plat().ThreadsStarted(CalibrationWorkerThread) == 0; ++ms) {
        driver.Plat().Advance(1);
    }
    if (driver.Plat().ThreadsStarted(CalibrationWorkerThread) == 0) {
        Tell("calibration run: the request was not taken");
        return;
    }
    const uint64_t start = driver.Plat().NowMs();
    try {
        CalibrationWorkerThread(nullptr);
    } catch (const DriverExit&) {
        // The driver gave up on a silent sensor, as it would end the process.
        Tell("calibration run: the driver ended the process after %llu ms",
             static_cast<unsigned long long>(driver.Plat().NowMs() - start));
        return;
    } catch (const TimeUsedUp&) {
        // A target that the pen never reaches keeps the run waiting, by design.
        Tell("calibration run: still waiting after %llu ms",
             static_cast<unsigned long long>(driver.Plat().NowMs() - start));
        return;
    }
    Tell("calibration run: ended after %llu ms, %zu targets shown, %zu writes left",
         static_cast<unsigned long long>(driver.Plat().NowMs() - start),
         driver.Plat().Shown().size(), driver.Companion().Pending());
    RequireRunEnded(driver, before);
}

}  // namespace
}  // namespace padlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return padlink::fuzz::RunSimulatedInput(data, size, padlink::fuzz::RunOneInput);
}
