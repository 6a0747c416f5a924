// Runs that stop before they store anything, in simulated time: a cancel at a target, in the
// light check or during the light handling, and a run that gives up at a target that sees no pen.
// Each must leave the driver, the sensor and the shared block as they were before the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/driver_mode.h"
#include "calibration/calibration_run.h"
#include "calibration/run_control.h"
#include "calibration_run_fixture.h"
#include "core/point.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/command_channel.h"
#include "points/decode_point.h"
#include "startup/startup_thread.h"
#include "support/stored_calibration.h"
#include "support/temp_dir.h"
#include "tables/cal_record.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"

namespace padlink::test {
namespace {

// Where the run is when the person cancels, or that nobody answers its targets.
enum class StopAt { Target, LightCheck, LightHandling, NoPen };

struct StopCase {
    const char* name;
    StopAt at;
    bool strayLight;
    const char* debugLine;  // what the run says at its end
    const char* notice;
    const char* lastRun;
    bool targetsShown;
};

// Everything of the driver and the sensor that a stopped run must leave as it found it.
struct Before {
    ActiveCalibration cal;
    ReferenceGrid grid;
    sim::Flash flash;
    sim::SenseWindow window;
    std::array<uint16_t, 256> registers{};
    std::vector<std::pair<double, double>> mapped;
};

// Sensor positions spread over the screen's image, mapped through the tables of before.
const std::vector<Target> kTouches = {{960, 540}, {400, 300}, {1500, 800}, {200, 950}};

class RunStopTest : public CalibrationRunTest {
  protected:
    // A calibrated driver, running, with the light the case wants in front of the camera.
    void Calibrate() {
        RequestAndRun();
        ExpectBackToRunning();
        ASSERT_EQ(StoredFlash().record[255], sim::RecordChecksum(StoredFlash().record.data()));
    }

    Before Remember() {
        Before b;
        b.cal = activeCal;
        b.grid = grid;
        b.flash = StoredFlash();
        b.window = sensor_->Device().Window();
        for (int reg = 0; reg < 256; ++reg)
            b.registers[reg] = sensor_->Device().Register(static_cast<uint8_t>(reg));
        for (const Target& at : kTouches) b.mapped.push_back(MapTouch(at));
        return b;
    }

    // The simulated time of the first line whose body is `body`; -1 when none is.
    long TimeOf(const std::string& body) {
        for (const std::string& line : plat().Lines()) {
            const size_t space = line.find(' ');
            if (line.compare(space + 1, std::string::npos, body) == 0)
                return std::stol(line.substr(0, space));
        }
        return -1;
    }

    std::string FirstTargetTold() {
        const Target first = TargetsTold().at(0);
        return "calmsg " + std::to_string(first.x) + " " + std::to_string(first.y);
    }

    std::pair<double, double> MapTouch(const Target& at) {
        Point image;
        sensor_->World().Cam().ToSensor(at.x, at.y, &image.x, &image.y);
        const std::optional<Point> mapped = MapToScreen(image);
        EXPECT_TRUE(mapped.has_value());
        return mapped ? std::pair<double, double>{mapped->x, mapped->y}
                      : std::pair<double, double>{-1.0, -1.0};
    }

    // The second run, asked for with another grid, and stopped the way the case says.
    void RunAndStop(const StopCase& c) {
        sensor_->World().SetStrayLight(c.strayLight);
        plat().ClearEvents();
        int targets = 0;
        screen_->onTarget = [&] {
            if (c.at == StopAt::Target && ++targets == 3) AskRunToStop();
        };
        screen_->onDebug = [&](const std::string& line) {
            if ((c.at == StopAt::LightCheck && line == "Light detected!") ||
                (c.at == StopAt::LightHandling && line == "Zeto system "))
                AskRunToStop();
        };
        if (c.at == StopAt::NoPen) screen_->person = nullptr;
        ShareStore(share().refNx, 5);
        ShareStore(share().refNy, 4);
        ShareStore(share().sideSpace, 6);
        RequestAndRun();
        screen_->onTarget = nullptr;
        screen_->onDebug = nullptr;
    }
};

class StoppedRunTest : public RunStopTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedRunTest, TheDriverTheSensorAndTheBlockAreAsBeforeTheRun) {
    const StopCase& c = GetParam();
    Connect({});
    ASSERT_NO_FATAL_FAILURE(Calibrate());
    const Before before = Remember();
    RunAndStop(c);
    plat().Advance(20);  // the run's last command on its way

    // The run said what happened, to the trace, to the person and to padlinkctl.
    EXPECT_TRUE(DebugInOrder({"Start calibration  ------------ ", c.debugLine, "<Run ", "Run>",
                              "System running ......"}));
    std::vector<std::string> notices = plat().Notices();
    EXPECT_NE(std::find(notices.begin(), notices.end(), c.notice), notices.end());
    EXPECT_EQ(plat().Fact("last-run"), c.lastRun);
    if (c.at == StopAt::NoPen) {
        // Sixty seconds after the first target was shown, to within a few reply polls.
        const long waited = TimeOf("debug " + std::string(c.debugLine)) - TimeOf(FirstTargetTold());
        EXPECT_GE(waited, 60000);
        EXPECT_LT(waited, 60500);
    }
    EXPECT_EQ(!TargetsTold().empty(), c.targetsShown);

    // The companion closes its window, and the circles go.
    std::vector<std::string> shown = Shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "calmsg 5 0");
    EXPECT_EQ(shown.back(), "repaint");
    EXPECT_TRUE(Only("circle").empty() ||
                Only("circle").back().find("black") == std::string::npos || c.targetsShown);

    // The driver is running with the calibration of before.
    EXPECT_EQ(ShareLoad(share().DriverState), Running);
    EXPECT_EQ(ShareLoad(share().CalibF), 0);
    EXPECT_EQ(sys.SystemRunning.load(), 1);
    EXPECT_FALSE(ChannelClaimed());
    EXPECT_FALSE(RunStopAsked());
    EXPECT_EQ(std::vector<double>(activeCal.UlB, activeCal.UlB + kMaxCalPoints),
              std::vector<double>(before.cal.UlB, before.cal.UlB + kMaxCalPoints));
    EXPECT_EQ(std::vector<double>(activeCal.VlB, activeCal.VlB + kMaxCalPoints),
              std::vector<double>(before.cal.VlB, before.cal.VlB + kMaxCalPoints));
    EXPECT_EQ(grid.refNx, before.grid.refNx);
    EXPECT_EQ(grid.refNy, before.grid.refNy);
    // The block shows the grid of that calibration again, not the 5 x 4 one of the run: the
    // next run asked for without a grid takes it as the current calibration's.
    EXPECT_EQ(ShareLoad(share().refNx), 4);
    EXPECT_EQ(ShareLoad(share().refNy), 3);
    EXPECT_EQ(ShareLoad(share().sideSpace), 5);
    for (size_t k = 0; k < kTouches.size(); ++k) {
        const std::pair<double, double> now = MapTouch(kTouches[k]);
        EXPECT_EQ(now.first, before.mapped[k].first) << "touch " << k;
        EXPECT_EQ(now.second, before.mapped[k].second) << "touch " << k;
    }

    // The sensor runs with its record, its camera set-up and its sensing window of before.
    EXPECT_TRUE(sensor_->Device().Running());
    EXPECT_EQ(StoredFlash().record, before.flash.record);
    EXPECT_EQ(sensor_->Device().Window().lowRow, before.window.lowRow);
    EXPECT_EQ(sensor_->Device().Window().highRow, before.window.highRow);
    for (int reg = 0; reg < 256; ++reg)
        EXPECT_EQ(sensor_->Device().Register(static_cast<uint8_t>(reg)), before.registers[reg])
            << "register " << reg;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedRunTest,
    ::testing::Values(
        StopCase{"CancelAtATarget", StopAt::Target, false, "Calibration cancelled",
                 "info: calibration cancelled; the calibration of before the run is in use",
                 "cancelled", true},
        StopCase{"CancelInTheLightCheck", StopAt::LightCheck, true, "Calibration cancelled",
                 "info: calibration cancelled; the calibration of before the run is in use",
                 "cancelled", false},
        StopCase{"CancelDuringTheLightHandling", StopAt::LightHandling, true,
                 "Calibration cancelled",
                 "info: calibration cancelled; the calibration of before the run is in use",
                 "cancelled", false},
        StopCase{"GiveUpAtATargetThatSeesNoPen", StopAt::NoPen, false,
                 "Calibration given up at target 1 after 60 s",
                 "warning: calibration given up: target 1 saw no pen for 60 s; the calibration "
                 "of before the run is in use",
                 "given-up", true}),
    CaseName<StopCase>);

// A run asked for before start-up looked for a request (config.txt asking at every start, or a
// companion that asked early): start-up ended before it read the sensor's stored record, so the
// run had no calibration of before. When it stops, the driver installs the stored record as
// start-up would have done, and says which calibration is in use.
struct EarlyStopCase {
    const char* name;
    StopAt at;  // Target: a cancel; NoPen: a give-up
    bool stored;
    unsigned garble;
    const char* notice;
    const char* calibration;
    const char* lastRun;
};

void PrintTo(const EarlyStopCase& c, std::ostream* os) {
    *os << c.name;
}

class EarlyRequestTest : public RunStopTest, public ::testing::WithParamInterface<EarlyStopCase> {
  protected:
    void SetUp() override {
        RunStopTest::SetUp();
        // The fixture's coarse table geometry, where start-up reads it; no E4Config.txt.
        exeDir_.Write("Product_Def.dat", "100 75 8 8\n");
        plat().SetExecutableDir(exeDir_.Path().string());
        cwd_ = std::make_unique<ScopedWorkingDir>(workDir_.Path());
    }
    void TearDown() override {
        RunStopTest::TearDown();
        cwd_.reset();
    }

    // The sensor just opened, a request with its 5 x 4 grid already in the block, and start-up
    // run to its end on this thread.
    void StartWithRequestPending(const EarlyStopCase& c) {
        sim::SimOptions options;
        options.firmware.garble = c.garble;
        // The pen answers only the targets it is shown, not the stored record's grid.
        options.autoCalibrate = false;
        sensor_ = std::make_unique<sim::SimulatedSensor>(options);
        sensor_->Device().SetFlash(c.stored ? CalibratedFlash() : sim::NewDeviceFlash());
        screen_->person = &sensor_->Responder();
        wire_ = std::make_unique<SensorWire>(plat(), *sensor_, dialog_);
        plat().SetCalWindow(true);
        hw.DotOn = 1;
        ShareStore(share().refNx, 5);
        ShareStore(share().refNy, 4);
        ShareStore(share().sideSpace, 6);
        ShareStore(share().CalibF, 1);
        ShareStore(share().DriverState, Connected);
        ChannelLease lease = TryClaimChannel();
        ASSERT_TRUE(lease);
        RunWorker(Worker::Startup, std::move(lease));
        ASSERT_EQ(ShareLoad(share().DriverState), Configured);
        ASSERT_FALSE(HasDebug("SBD0 ------- "));
    }

    TempDir exeDir_;
    TempDir workDir_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
};

TEST_P(EarlyRequestTest, AStoppedRunInstallsTheStoredCalibrationAndSaysWhichIsInUse) {
    const EarlyStopCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithRequestPending(c));
    RunAndStop({c.name, c.at, false, "", "", "", true});
    plat().Advance(20);

    std::vector<std::string> notices = plat().Notices();
    EXPECT_NE(std::find(notices.begin(), notices.end(), c.notice), notices.end())
        << ::testing::PrintToString(notices);
    EXPECT_EQ(plat().Fact("calibration"), c.calibration);
    EXPECT_EQ(plat().Fact("last-run"), c.lastRun);
    EXPECT_EQ(ShareLoad(share().DriverState), Running);
    EXPECT_EQ(ShareLoad(share().CalibF), 0);
    EXPECT_EQ(sys.SystemRunning.load(), 1);
    EXPECT_FALSE(ChannelClaimed());
    EXPECT_TRUE(sensor_->Device().Running());
    // Nothing of the run is stored; the block shows the grid in use (the record's 4 x 3 with
    // margin divisor 5, or the fallback grid of the same size), not the run's.
    EXPECT_EQ(StoredFlash().record,
              c.stored ? CalibratedFlash().record : sim::NewDeviceFlash().record);
    EXPECT_EQ(ShareLoad(share().refNx), 4);
    EXPECT_EQ(ShareLoad(share().refNy), 3);
    EXPECT_EQ(ShareLoad(share().sideSpace), 5);

    if (!c.stored) {
        EXPECT_EQ(tables.MapWork.nx, 0);
        return;
    }
    // The stored calibration maps touches where they are (a 4 x 3 calibration of this camera,
    // to within 3 px), and the sensing window follows the screen's image.
    for (const Target& at : kTouches) {
        const std::pair<double, double> mapped = MapTouch(at);
        EXPECT_NEAR(mapped.first, at.x, 3.0) << at.x << "," << at.y;
        EXPECT_NEAR(mapped.second, at.y, 3.0) << at.x << "," << at.y;
    }
    const sim::SenseWindow open = sim::OpenSenseWindow(sensor_->Device().RowLimit());
    EXPECT_NE(sensor_->Device().Window().lowRow, open.lowRow);
    EXPECT_NE(sensor_->Device().Window().highRow, open.highRow);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyRequestTest,
    ::testing::Values(
        EarlyStopCase{"Cancel", StopAt::Target, true, 0,
                      "info: calibration cancelled; the sensor's stored calibration is in use",
                      "valid", "cancelled"},
        EarlyStopCase{"GiveUp", StopAt::NoPen, true, 0,
                      "warning: calibration given up: target 1 saw no pen for 60 s; the "
                      "sensor's stored calibration is in use",
                      "valid", "given-up"},
        EarlyStopCase{"CancelWithARecordThatFailsItsChecksum", StopAt::Target, true,
                      sim::kGarbleRecord,
                      "info: calibration cancelled; the sensor's stored calibration is in use",
                      "suspect", "cancelled"},
        EarlyStopCase{"CancelOnABlankSensor", StopAt::Target, false, 0,
                      "info: calibration cancelled; no calibration is in use", "blank",
                      "cancelled"}),
    CaseName<EarlyStopCase>);

// The light handling is the sensor's own procedure: a cancel during it lets it finish, then
// stops the run before its first target.
TEST_F(RunStopTest, ACancelDuringTheLightHandlingLetsTheSensorFinishIt) {
    Connect({.strayLight = true});
    screen_->onDebug = [&](const std::string& line) {
        if (line == "Zeto system ") AskRunToStop();
    };
    RequestAndRun();
    EXPECT_TRUE(DebugInOrder({"Zeto system ", "Calibration cancelled"}));
    std::vector<std::string> handling =
        EventsBetween("debug Light present!, do Corvel_ES!", "debug <Hold ");
    EXPECT_EQ(CommandBytes(handling), (std::vector<uint8_t>{'r', 'B'}));
    EXPECT_TRUE(TargetsTold().empty());
}

// With no calibration before, the sensor keeps a fully open window, as it had from power-up.
TEST_F(RunStopTest, ACancelWithoutACalibrationBeforeLeavesTheOpenWindowAndNoRecord) {
    Connect({});
    screen_->onTarget = [] { AskRunToStop(); };
    RequestAndRun();
    plat().Advance(20);
    EXPECT_TRUE(HasDebug("Calibration cancelled"));
    EXPECT_EQ(plat().Notices().back(), "info: calibration cancelled; no calibration is in use");
    EXPECT_EQ(StoredFlash().record, sim::NewDeviceFlash().record);
    const sim::SenseWindow open = sim::OpenSenseWindow(sensor_->Device().RowLimit());
    const sim::SenseWindow window = sensor_->Device().Window();
    for (size_t column = 0; column < open.lowRow.size(); ++column) {
        EXPECT_LE(window.lowRow[column], open.lowRow[column]) << "column " << column;
        EXPECT_GE(window.highRow[column], open.highRow[column]) << "column " << column;
    }
    EXPECT_TRUE(sensor_->Device().Running());
    EXPECT_EQ(ShareLoad(share().DriverState), Running);
}

// No limit: the run keeps waiting at a target well past the default time-out.
TEST_F(RunStopTest, ATimeOutOfZeroWaitsAtATargetForAsLongAsItTakes) {
    Connect({});
    runControl.CalTargetTimeout = 0;
    screen_->person = nullptr;
    int told = 0;
    screen_->onTarget = [&] {
        if (++told != 1) return;
        plat().Advance(10 * 60 * 1000);
        EXPECT_TRUE(ChannelClaimed());
        EXPECT_EQ(ShareLoad(share().DriverState), Calibrating);
        // The person comes back and cancels.
        AskRunToStop();
    };
    RequestAndRun();
    EXPECT_TRUE(HasDebug("Calibration cancelled"));
}

// A cancel after the last target cannot stop the run any more: the new calibration is stored,
// and the person is told so.
TEST_F(RunStopTest, ACancelAfterTheLastTargetIsToldItCameLate) {
    Connect({});
    screen_->onDebug = [&](const std::string& line) {
        if (line.rfind("UpCal =", 0) == 0) AskRunToStop();
    };
    RequestAndRun();
    EXPECT_TRUE(HasDebug("UpCal =1"));
    EXPECT_TRUE(DebugInOrder(
        {"Cancel asked", "Cancel came after the last target", "System running ......"}));
    const std::vector<std::string> notices = plat().Notices();
    EXPECT_NE(std::find(notices.begin(), notices.end(),
                        "info: the cancel came after the last target was taken; the new "
                        "calibration is in use"),
              notices.end());
    EXPECT_FALSE(RunStopAsked());
    ExpectBackToRunning();
}

// A cancel with no run going on changes nothing and says so; the next run is not cancelled by it.
TEST_F(RunStopTest, ACancelOutsideARunIsANoOpWithALine) {
    Connect({});
    AskRunToStop();
    EXPECT_TRUE(HasDebug("Cancel: no calibration in progress"));
    EXPECT_EQ(plat().Notices(),
              std::vector<std::string>{
                  "info: no calibration run is going on; there is nothing to cancel"});
    EXPECT_FALSE(RunStopAsked());
    RequestAndRun();
    EXPECT_TRUE(HasDebug("UpCal =1"));
    ExpectBackToRunning();
}

}  // namespace
}  // namespace padlink::test
