// Whole calibration runs against the simulated sensor in simulated time: the targets and how they
// are shown, the light check and its light handling, the record stored in the sensor, the new
// tables and sensing window, and the return to running.
#include "calibration/calibration_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calibration/sense_window_upload.h"
#include "calibration_run_fixture.h"
#include "core/point.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/command_channel.h"
#include "points/decode_point.h"
#include "settings/hw_settings.h"
#include "settings/product_def.h"
#include "sim/simulated_sensor.h"
#include "support/driver_fixture.h"
#include "support/sensor_wire.h"
#include "tables/cal_record.h"
#include "tables/reference_grid.h"

namespace padlink::test {
namespace {

const int kX4[] = {96, 672, 1248, 1824};
const int kY3[] = {72, 540, 1008};

TEST_F(CalibrationRunTest, AFourByThreeRunShowsTwelveTargetsStoresTheRecordAndRunsAgain) {
    Run({});

    // The companion hears of the run, of every target row by row, of the end of the targets and
    // of the stored record; each target comes between an 800 Hz and a 500 Hz tone, with a green
    // circle while it waits and a black one once it is taken.
    std::vector<Target> targets = GridTargets(kX4, 4, kY3, 3);
    std::vector<std::string> expected = {"calmsg 4 0"};
    for (const Target& t : targets) {
        const std::string at = std::to_string(t.x) + " " + std::to_string(t.y);
        expected.insert(expected.end(),
                        {"tone 800 200 off", "calmsg " + at, "circle " + at + " green",
                         "circle " + at + " black", "tone 500 200 off"});
    }
    expected.insert(expected.end(), {"calmsg 7 0", "tone 800 200 off", "calmsg 5 0",
                                     "tone 800 200 off", "tone 1000 100 off", "repaint"});
    EXPECT_EQ(Shown(), expected);
    EXPECT_TRUE(DebugInOrder({"Start calibration  ------------ ", "UpCal =1"}));
    EXPECT_FALSE(HasDebug("Light detected!"));
    ExpectCapturedAt(targets);

    // The record in the sensor's flash: 3 rows, sideSpace 5, aspect 13, the points, its checksum.
    sim::Flash flash = StoredFlash();
    EXPECT_EQ(flash.record[0], 3);
    EXPECT_EQ(flash.record[1], 5);
    EXPECT_EQ(flash.record[2], 13);
    EXPECT_EQ(flash.record[51], 0x6F);
    EXPECT_EQ(flash.record[255], sim::RecordChecksum(flash.record.data()));
    double runU[kMaxCalPoints];
    std::copy(activeCal.UlB, activeCal.UlB + kMaxCalPoints, runU);
    ASSERT_EQ(InstallCalRecord(ParseCalRecord(flash.record.data())), 1);
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(activeCal.UlB[k], runU[k], 1.0 / 65);

    ExpectBackToRunning();

    // The new tables take the pen's image back to where it touched, between the targets too.
    for (const Target& at : std::vector<Target>{{960, 540}, {400, 300}, {1500, 800}, {200, 950}}) {
        Point image;
        sensor_->World().Cam().ToSensor(at.x, at.y, &image.x, &image.y);
        const std::optional<Point> mapped = MapToScreen(image);
        ASSERT_TRUE(mapped.has_value());
        EXPECT_NEAR(mapped->x, at.x, 4.0);
        EXPECT_NEAR(mapped->y, at.y, 4.0);
    }
}

struct ShownCase {
    const char* name;
    RunSetup setup;
    size_t messages;  // calmsg events
    size_t circles;
};

class TargetsShownTest : public CalibrationRunTest,
                         public ::testing::WithParamInterface<ShownCase> {};

// Circles are drawn when DotOn is set or the driver runs stand alone; the companion is told
// whenever it is there. With neither, the person at the screen follows the run on their own.
TEST_P(TargetsShownTest, CirclesAndMessagesFollowTheCompanionAndDotOn) {
    const ShownCase& c = GetParam();
    Run(c.setup);
    EXPECT_EQ(Only("calmsg").size(), c.messages);
    EXPECT_EQ(Only("circle").size(), c.circles);
    EXPECT_EQ(Only("repaint").size(), 1u);
    ExpectCapturedAt(GridTargets(kX4, 4, kY3, 3));
    ExpectBackToRunning();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetsShownTest,
    ::testing::Values(ShownCase{"CompanionWithoutDots", {.companion = true, .dotOn = 0}, 15, 0},
                      ShownCase{"StandAloneWithoutDots",
                                {.companion = false, .standAlone = 1, .dotOn = 0},
                                0,
                                24},
                      ShownCase{"DotsWithoutCompanion", {.companion = false, .dotOn = 1}, 0, 24},
                      ShownCase{"NothingShown", {.companion = false, .dotOn = 0}, 0, 0}),
    CaseName<ShownCase>);

struct FamilyCase {
    const char* name;
    uint8_t type;
    const char* system;
    std::vector<uint8_t> commands;  // sent by the light handling
    std::vector<std::string> sleeps;
};

class StrayLightTest : public CalibrationRunTest,
                       public ::testing::WithParamInterface<FamilyCase> {};

// A light in view during the light check adds the light handling of the sensor's family before
// the first target; it takes the light away, and the run then goes on as usual.
TEST_P(StrayLightTest, LightInViewRunsTheFamilysLightHandling) {
    const FamilyCase& c = GetParam();
    RunSetup setup;
    setup.type = c.type;
    setup.strayLight = true;
    Run(setup);

    EXPECT_TRUE(DebugInOrder({"Start calibration  ------------ ", "Light detected!",
                              "Light present!, do Corvel_ES!", c.system}));
    std::vector<std::string> handling =
        EventsBetween("debug Light present!, do Corvel_ES!", "debug <Hold ");
    EXPECT_EQ(CommandBytes(handling), c.commands);
    std::vector<std::string> sleeps;
    for (const std::string& event : handling)
        if (event.rfind("sleep ", 0) == 0) sleeps.push_back(event);
    EXPECT_EQ(sleeps, c.sleeps);
    // Every target is still taken where the pen touched it.
    ExpectCapturedAt(GridTargets(kX4, 4, kY3, 3));
    ExpectBackToRunning();
}

INSTANTIATE_TEST_SUITE_P(
    Families, StrayLightTest,
    ::testing::Values(
        FamilyCase{"Zeto", 0x41, "Zeto system ", {'r', 'B'}, {"sleep 100", "sleep 9000"}},
        FamilyCase{"Mira", 0x21, "Mira system", {'B', 'B'}, {"sleep 5000", "sleep 100"}}),
    CaseName<FamilyCase>);

struct GridCase {
    const char* name;
    int nx, ny, sideSpace;           // asked for
    int runNx, runNy, runSideSpace;  // laid out and stored
};

class GridLimitTest : public CalibrationRunTest, public ::testing::WithParamInterface<GridCase> {};

// A grid the record cannot hold is limited before it is laid out, so that the next start
// accepts the stored record and lays out the very grid whose targets were shown.
TEST_P(GridLimitTest, TheStoredRecordIsAcceptedAndDescribesTheGridShown) {
    const GridCase& c = GetParam();
    RunSetup setup;
    setup.refNx = c.nx;
    setup.refNy = c.ny;
    setup.sideSpace = c.sideSpace;
    Run(setup);

    EXPECT_EQ(ShareLoad(share().refNx), c.runNx);
    EXPECT_EQ(ShareLoad(share().refNy), c.runNy);
    EXPECT_EQ(ShareLoad(share().sideSpace), c.runSideSpace);
    const std::vector<Target> shown = TargetsTold();
    ASSERT_EQ(shown.size(), static_cast<size_t>(c.runNx * c.runNy));
    ExpectCapturedAt(shown);
    ExpectBackToRunning();

    // The next start: the record from the sensor's flash, then the grid laid out from it.
    sim::Flash flash = StoredFlash();
    ASSERT_EQ(flash.record[255], sim::RecordChecksum(flash.record.data()));
    ShareStore(share().refNx, 0);
    ShareStore(share().refNy, 0);
    ShareStore(share().sideSpace, 0);
    ASSERT_EQ(InstallCalRecord(ParseCalRecord(flash.record.data())), 1);
    EXPECT_EQ(ShareLoad(share().refNx), c.runNx);
    EXPECT_EQ(ShareLoad(share().refNy), c.runNy);
    EXPECT_EQ(ShareLoad(share().sideSpace), c.runSideSpace);
    CalcRefXY();
    for (int k = 0; k < c.runNx * c.runNy; ++k) {
        EXPECT_EQ(grid.RefPixX[k % c.runNx], shown[k].x) << "point " << k;
        EXPECT_EQ(grid.RefPixY[k / c.runNx], shown[k].y) << "point " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridLimitTest,
                         ::testing::Values(GridCase{"EightColumnsTwoRows", 8, 2, 5, 7, 3, 5},
                                           GridCase{"TwoColumnsEightRows", 2, 8, 4, 3, 7, 4},
                                           GridCase{"SideSpaceZero", 5, 4, 0, 5, 4, 5},
                                           GridCase{"SideSpaceBeyondItsByte", 4, 3, 261, 4, 3, 255},
                                           GridCase{"SideSpaceNegative", 4, 3, -1, 4, 3, 5}),
                         CaseName<GridCase>);

// A sensor that refuses the record: the run still builds its tables, sends the sensing window
// and returns to running with the new calibration; the flash keeps what it held.
TEST_F(CalibrationRunTest, ARefusedRecordStillEndsInRunningWithTheNewTables) {
    RunSetup setup;
    setup.garble = sim::kGarbleStore;
    Run(setup);
    EXPECT_TRUE(DebugInOrder({"UpCAL error", "UpCal =0"}));
    EXPECT_EQ(StoredFlash().record, sim::NewDeviceFlash().record);
    ExpectCapturedAt(GridTargets(kX4, 4, kY3, 3));
    ExpectBackToRunning();
}

// What became of the record is said to the person and published for padlinkctl, before the
// driver runs again: whoever waits for the run's end reads this run's outcome, not the last one.
struct OutcomeCase {
    const char* name;
    unsigned garble;
    const char* lastRun;      // the fact "last-run"
    const char* calibration;  // the fact "calibration"
    const char* notice;       // the person's line about the record
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class RunOutcomeTest : public CalibrationRunTest,
                       public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RunOutcomeTest, IsSaidAndPublishedBeforeTheDriverRunsAgain) {
    const OutcomeCase& c = GetParam();
    RunSetup setup;
    setup.garble = c.garble;
    Connect(setup);
    // The fact as it is at the first moment the block shows Running again after the run began.
    std::string atRunning;
    bool calibrating = false;
    bool seenRunning = false;
    plat().AddTimeHook([&](uint64_t) {
        const int32_t state = ShareLoad(share().DriverState);
        calibrating = calibrating || state == Calibrating;
        if (!calibrating || seenRunning || state != Running) return;
        seenRunning = true;
        atRunning = plat().Fact("last-run");
    });
    RequestAndRun();
    plat().Advance(20);  // the run's last command on its way

    EXPECT_TRUE(seenRunning);
    EXPECT_EQ(atRunning, c.lastRun);
    EXPECT_EQ(plat().Fact("last-run"), c.lastRun);
    EXPECT_EQ(plat().Fact("calibration"), c.calibration);
    EXPECT_EQ(plat().Notices(),
              (std::vector<std::string>{"info: calibration started: touch each target with the pen",
                                        c.notice}));
}

INSTANTIATE_TEST_SUITE_P(
    Records, RunOutcomeTest,
    ::testing::Values(OutcomeCase{"Stored", 0, "stored", "valid",
                                  "info: calibration stored in the sensor"},
                      OutcomeCase{"Refused", sim::kGarbleStore, "refused", "refused",
                                  "warning: the sensor refused to store the new calibration: it "
                                  "is used until the driver starts again, then the sensor's old "
                                  "one is back; run `padlinkctl calibrate` again, and if the "
                                  "sensor keeps refusing, unplug it and plug it in again"}),
    CaseName<OutcomeCase>);

// The companion writes the block whenever it likes. The run reads the grid and the margin once,
// when it starts, and keeps to them: what it shows, captures and stores is one grid.
TEST_F(CalibrationRunTest, AGridWrittenRightAfterTheLimitDoesNotWidenTheRun) {
    RunSetup setup;
    setup.refNx = 9;
    setup.refNy = 9;
    int limited = 0;
    screen_->onDebug = [&](const std::string& line) {
        if (line != "Calibration grid 9 limited to 7" || ++limited != 2) return;
        ShareStore(share().refNx, 8);
        ShareStore(share().refNy, 8);
    };
    Run(setup);

    const std::vector<Target> shown = TargetsTold();
    ASSERT_EQ(shown.size(), 49u);
    ExpectCapturedAt(shown);
    ExpectBackToRunning();
    sim::Flash flash = StoredFlash();
    EXPECT_EQ(flash.record[0], 7);   // rows
    EXPECT_EQ(flash.record[2], 10);  // columns per row in tenths
}

TEST_F(CalibrationRunTest, ASideSpaceWrittenWhileTargetsShowIsNotStored) {
    screen_->onTarget = [&] { ShareStore(share().sideSpace, 262); };
    Run({});

    ASSERT_EQ(TargetsTold().size(), 12u);
    ExpectBackToRunning();
    EXPECT_EQ(StoredFlash().record[1], 5);  // the margin the targets were shown with
    EXPECT_TRUE(HasDebug("refN=4 3, sideSpace=5\\n"));
}

}  // namespace
}  // namespace padlink::test
