// Fuzz target: the companion writing the shared block at any moment of the start-up sequence,
// in simulated time, against the simulated firmware; when start-up leaves a calibration request
// for the next report, the calibration run that follows as well.
//
// Input: a byte for the sensor (family, a garbled answer, a stored calibration), a byte for the
// installation (stand-alone with one of a few config.txt files, E4Config.txt, the run after
// start-up), then the companion's writes (see CompanionWrites).
#include <cstdint>
#include <string>

#include "app/driver_mode.h"
#include "calibration/calibration_run.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/command_channel.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/require.h"
#include "fuzz/support/run_checks.h"
#include "fuzz/support/scratch_dir.h"
#include "fuzz/support/sim_driver.h"
#include "fuzz/support/verbose.h"
#include "sim/sensor_blocks.h"
#include "startup/startup_thread.h"
#include "support/stored_calibration.h"

namespace padlink::fuzz {
namespace {

constexpr uint64_t kBudgetMs = 60000;
constexpr uint64_t kRequestWaitMs = 50;

// Sensor types of both families, with a version the geometry defaults know.
constexpr uint8_t kTypes[] = {0x41, 0x21, 0x02, 0x30};
// config.txt of a stand-alone installation: nothing, a grid, a grid with a request, one beyond
// what a run lays out, and a request on a grid that cannot be laid out at all.
const char* const kConfigs[] = {nullptr, "3 5 1.34 0\n", "3 5 1.34 1\n", "9 7 1.0 1\n",
                                "1 0 0.5 1\n"};
// E4Config.txt from the tests: gain -4, trims 1 and 2.
constexpr const char* kE4Config = "5a 51 44 4c 4e 4b 01 00 00 07\n-4\n1 2\n";
// Stored calibrations: none, 4 x 3, 7 x 7 and 3 x 5 grids of the simulated camera.
constexpr sim::CalGrid kStoredGrids[] = {{4, 3, 5}, {7, 7, 5}, {3, 5, 2}};

struct StartSetup {
    uint8_t type;
    unsigned garble;
    int storedGrid;  // -1: a sensor never calibrated
    const char* config;
    bool e4Config;
    bool runAfter;
};

StartSetup ReadSetup(FuzzInput& in) {
    uint8_t sensor = in.Byte();
    uint8_t install = in.Byte();
    StartSetup setup{};
    setup.type = kTypes[sensor & 3];
    setup.garble = (sensor >> 2) & 0xF;
    setup.storedGrid = static_cast<int>((sensor >> 6) & 3) - 1;
    setup.config = kConfigs[(install & 7) % (sizeof kConfigs / sizeof kConfigs[0])];
    setup.e4Config = (install & 8) != 0;
    setup.runAfter = (install & 16) == 0;
    return setup;
}

sim::Flash FlashFor(const StartSetup& setup) {
    if (setup.storedGrid < 0) return sim::NewDeviceFlash();
    return test::CalibratedFlash({}, kStoredGrids[setup.storedGrid]);
}

// The installation's files: cam.dat beside the executable, the others in the working folder.
void WriteInstallation(const StartSetup& setup) {
    WriteScratchFile("cam.dat", "35 00 18\n09 00 D0\n09 00 D0\n");
    if (setup.config != nullptr) {
        WriteScratchFile("config.txt", setup.config);
    } else {
        RemoveScratchFile("config.txt");
    }
    if (setup.e4Config) {
        WriteScratchFile("E4Config.txt", kE4Config);
    } else {
        RemoveScratchFile("E4Config.txt");
    }
}

// Start-up as Connect starts it: DriverState 2, the channel reserved for the sequence.
bool RunStartup(SimDriver& driver) {
    ShareStore(driver.Block().DriverState, Connected);
    ChannelLease lease = TryClaimChannel();
    Require(static_cast<bool>(lease), "the channel is taken before start-up");
    InScratchDir inScratch;
    RunWorker(Worker::Startup, std::move(lease));
    Require(!ChannelClaimed(), "start-up ended without releasing the channel");
    // Running, or ended early for a request that the next report takes.
    return sys.SystemRunning.load() == 1;
}

// The next reports may take a request that is pending now; the run then goes on this thread.
void RunRequestedCalibration(SimDriver& driver) {
    for (uint64_t ms = 0;
         ms < kRequestWaitMs && driver.Plat().ThreadsStarted(CalibrationWorkerThread) == 0; ++ms) {
        driver.Plat().Advance(1);
    }
    if (driver.Plat().ThreadsStarted(CalibrationWorkerThread) == 0) return;
    Tell("start-up: a calibration run follows");
    const sim::Flash before = driver.Sensor().Device().FlashContents();
    CalibrationWorkerThread(nullptr);
    Tell("start-up: the calibration run ended");
    RequireRunEnded(driver, before);
}

void RunOneInput(FuzzInput& in) {
    SimDriver driver;
    const StartSetup setup = ReadSetup(in);
    WriteInstallation(setup);
    driver.UseCoarseGeometry();
    sys.StandAlone = setup.config != nullptr ? 1 : 0;
    sim::SimOptions options;
    options.firmware.type = setup.type;
    options.firmware.version = 0;
    options.firmware.garble = setup.garble;
    options.responder = QuickResponder();
    driver.Connect(options, FlashFor(setup));
    driver.Companion().Read(in);

    driver.Plat().SetTimeBudget(kBudgetMs);
    driver.StartCompanion();
    const uint64_t start = driver.Plat().NowMs();
    try {
        bool running = RunStartup(driver);
        Tell("start-up: ended after %llu ms, %s",
             static_cast<unsigned long long>(driver.Plat().NowMs() - start),
             running ? "running" : "a request pending");
        if (setup.runAfter) RunRequestedCalibration(driver);
    } catch (const DriverExit&) {
        // An unknown sensor or a silent one ends the process, by design.
        Tell("start-up: the driver ended the process after %llu ms",
             static_cast<unsigned long long>(driver.Plat().NowMs() - start));
    } catch (const TimeUsedUp&) {
        Tell("start-up: still waiting after %llu ms",
             static_cast<unsigned long long>(driver.Plat().NowMs() - start));
    }
}

}  // namespace
}  // namespace padlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return padlink::fuzz::RunSimulatedInput(data, size, padlink::fuzz::RunOneInput);
}
