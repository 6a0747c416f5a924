// Recording a session of the driver with the simulated sensor.
#include "fuzz/seeds/recorded_session.h"

#include <cstdio>
#include <string>

#include "app/driver_mode.h"
#include "calibration/calibration_run.h"
#include "core/share_block.h"
#include "device/command_channel.h"
#include "fuzz/support/require.h"
#include "fuzz/support/scratch_dir.h"
#include "fuzz/support/sim_driver.h"
#include "sim/pen.h"
#include "startup/startup_thread.h"
#include "support/stored_calibration.h"

namespace padlink::fuzz {

namespace {

// The pen away during start-up, then a tap, a stroke and a hold.
constexpr const char* kPenUse =
    "lift 900\n"
    "tap 960 540 6; lift 20\n"
    "drag 480 270 1440 810 40; lift 20\n"
    "hold 300 700 60; lift 30\n";
// Simulated time given to the pen after start-up. Position reports that come later than this are
// left out of `runningIn`.
constexpr uint64_t kPenUseMs = 2500;

// Reports of one kind ("hid-in" or "hid-out") among the recorded lines `from` to `to` - 1.
std::vector<RecordedReport> Reports(const std::vector<std::string>& lines, const char* kind,
                                    size_t from, size_t to) {
    std::vector<RecordedReport> out;
    std::string tag = std::string(" ") + kind + " ";
    // `to` is also held to the number of lines, so a range past the end just yields fewer reports.
    for (size_t i = from; i < to && i < lines.size(); ++i) {
        // The spaces around the kind make it match as a whole word; they also mark where the time
        // ends and the hex digits begin.
        size_t at = lines[i].find(tag);
        if (at == std::string::npos) continue;
        RecordedReport r{};
        r.ms = std::stoull(lines[i].substr(0, at));
        // The nine bytes stand as hex digit pairs with nothing between them. In "120 hid-in
        // 0a41..." `at` is 3 and the tag is 8 long, so byte 0 is read from column 11 and byte 1
        // from column 13. A line that ends too early throws instead of giving zeros.
        for (int b = 0; b < 9; ++b) {
            r.bytes[b] = static_cast<uint8_t>(
                std::stoi(lines[i].substr(at + tag.size() + 2 * b, 2), nullptr, 16));
        }
        out.push_back(r);
    }
    return out;
}

}  // namespace

const char* RecordedPenScript() {
    return kPenUse;
}

// Runs the three phases in a fixed order on one driver and notes how long the platform's log is
// between them. Those two lengths later cut the single log into start-up and pen use.
RecordedSession RecordSession() {
    SimDriver driver;
    WriteScratchFile("cam.dat", "35 00 18\n09 00 D0\n09 00 D0\n");
    driver.UseCoarseGeometry();
    sim::SimOptions options;
    std::string error;
    Require(sim::ParsePenScript(kPenUse, &options.script, &error), "the session's pen script");
    options.responder = QuickResponder();
    driver.Connect(options, test::CalibratedFlash());

    ShareStore(driver.Block().DriverState, Connected);
    ChannelLease lease = TryClaimChannel();
    // The lease is moved into the start-up worker below, so it has to be won here first.
    Require(static_cast<bool>(lease), "the channel is free before start-up");
    {
        // The scratch folder is the current one just for the start-up worker, which is why cam.dat
        // was written there beforehand; the scope's end leaves it again.
        InScratchDir inScratch;
        RunWorker(Worker::Startup, std::move(lease));
    }
    size_t running = driver.Plat().Lines().size();
    driver.Plat().Advance(kPenUseMs);
    size_t calibrating = driver.Plat().Lines().size();

    ShareStore(driver.Block().CalibF, 1);
    while (driver.Plat().ThreadsStarted(CalibrationWorkerThread) == 0) driver.Plat().Advance(1);
    // Called directly once its start shows in the log, so the calibration is finished before the
    // lines are copied.
    CalibrationWorkerThread(nullptr);

    const std::vector<std::string> lines = driver.Plat().Lines();
    RecordedSession session;
    session.startupIn = Reports(lines, "hid-in", 0, running);
    session.runningIn = Reports(lines, "hid-in", running, calibrating);
    // Covers the whole log, calibration included, while the sensor's replies during calibration go
    // into neither of the two lists above.
    session.hostOut = Reports(lines, "hid-out", 0, lines.size());
    std::printf("recorded %zu replies, %zu position reports, %zu host reports\n",
                session.startupIn.size(), session.runningIn.size(), session.hostOut.size());
    return session;
}

}  // namespace padlink::fuzz
