// The check of a calibration in simulated time: its targets at the centres of the cells, the pen
// captured and mapped at each through the current tables, the errors published, nothing stored.
#include "calibration/check_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/run_control.h"
#include "calibration_run_fixture.h"
#include "points/decode_point.h"

namespace padlink::test {
namespace {

struct Published {
    int x, y;
    double mappedX, mappedY, error;
};

class CheckRunTest : public CalibrationRunTest {
  protected:
    // A calibrated driver, running, asked for a check that the next report takes.
    void CalibrateThenCheck(const RunSetup& setup, int columns = 0, int rows = 0) {
        Run(setup);
        ExpectBackToRunning();
        flashBefore_ = StoredFlash();
        plat().ClearEvents();
        AskForCheck(columns, rows);
        plat().Advance(20);
        ASSERT_EQ(Only("thread").size(), 1u);
        ASSERT_EQ(ShareLoad(share().DriverState), Calibrating);
        ASSERT_EQ(sys.SystemRunning.load(), 0);
        CheckWorkerThread(nullptr);
        plat().Advance(20);
    }
    std::vector<Published> PublishedPoints() {
        std::vector<Published> out;
        std::istringstream in(plat().Fact("check-points"));
        std::string entry;
        while (in >> entry) {
            Published p{};
            EXPECT_EQ(std::sscanf(entry.c_str(), "%d,%d,%lf,%lf,%lf", &p.x, &p.y, &p.mappedX,
                                  &p.mappedY, &p.error),
                      5);
            out.push_back(p);
        }
        return out;
    }
    // What the test measures itself: the pen's image at (x, y) mapped through the tables.
    double OwnError(int x, int y) {
        Point image;
        sensor_->World().Cam().ToSensor(x, y, &image.x, &image.y);
        const std::optional<Point> mapped = MapToScreen(image);
        EXPECT_TRUE(mapped.has_value());
        return mapped ? std::hypot(mapped->x - x, mapped->y - y) : -1.0;
    }
    void ExpectRunningAsBefore() {
        EXPECT_EQ(ShareLoad(share().DriverState), Running);
        EXPECT_EQ(sys.SystemRunning.load(), 1);
        EXPECT_FALSE(ChannelClaimed());
        EXPECT_TRUE(sensor_->Device().Running());
        EXPECT_EQ(StoredFlash().record, flashBefore_.record);
        EXPECT_TRUE(Only("calmsg").size() >= 2 && Only("calmsg").back() == "calmsg 5 0");
        EXPECT_EQ(Only("repaint").size(), 1u);
    }

    sim::Flash flashBefore_;
};

// The cells of a 4 x 3 calibration (targets at x 96, 672, 1248, 1824 and y 72, 540, 1008).
TEST_F(CheckRunTest, TheCellCentresAreCheckedAndTheErrorsAgreeWithTheTablesOwn) {
    CalibrateThenCheck({.tremorPx = 0.0});
    const std::vector<Target> told = TargetsTold();
    const std::vector<Target> centres = {{384, 306}, {960, 306}, {1536, 306},
                                         {384, 774}, {960, 774}, {1536, 774}};
    ASSERT_EQ(told.size(), centres.size());
    const std::vector<Published> points = PublishedPoints();
    ASSERT_EQ(points.size(), centres.size());
    double worst = 0.0;
    for (size_t k = 0; k < centres.size(); ++k) {
        EXPECT_EQ(told[k].x, centres[k].x) << "point " << k;
        EXPECT_EQ(told[k].y, centres[k].y) << "point " << k;
        EXPECT_EQ(points[k].x, centres[k].x);
        EXPECT_EQ(points[k].y, centres[k].y);
        EXPECT_NEAR(points[k].error, OwnError(centres[k].x, centres[k].y), 0.3) << "point " << k;
        EXPECT_LT(points[k].error, 4.0);
        worst = std::max(worst, points[k].error);
    }
    EXPECT_NEAR(std::stod(plat().Fact("check-max")), worst, 0.01);
    EXPECT_EQ(plat().Fact("last-check"), "done");
    EXPECT_TRUE(HasDebug("Start check: 6 points"));
    ExpectRunningAsBefore();
}

// A grid given by the person: its cells laid over the area between the outer targets.
TEST_F(CheckRunTest, AGivenGridChecksTheCentresOfItsCells) {
    CalibrateThenCheck({}, 2, 1);
    const std::vector<Target> told = TargetsTold();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].x, 528);  // 96 + (1824 - 96) / 4
    EXPECT_EQ(told[1].x, 1392);
    EXPECT_EQ(told[0].y, 540);
    ExpectRunningAsBefore();
}

// A capture that went wrong on purpose: the pen answers the third target 20 px to its right.
TEST_F(CheckRunTest, ADisturbedCaptureStandsClearlyAboveTheRest) {
    RunSetup setup;
    setup.dotOn = 0;  // the companion alone shows the targets: the override below stays
    int told = 0;
    screen_->onTarget = [&] {
        if (ShareLoad(share().DriverState) != Calibrating || sys.SystemRunning.load() != 0) return;
        if (plat().Fact("last-check").empty() && ++told == 3) {
            const Target at = TargetsTold().back();
            sensor_->Responder().ShowTarget(at.x + 20, at.y);
        }
    };
    Run(setup);
    told = 0;
    plat().ClearEvents();
    AskForCheck(0, 0);
    plat().Advance(20);
    CheckWorkerThread(nullptr);
    const std::vector<Published> points = PublishedPoints();
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(plat().Fact("check-max-point"), "3");
    // Where the tables put the pen's image 20 px right of the target, measured by the test.
    Point image;
    sensor_->World().Cam().ToSensor(points[2].x + 20, points[2].y, &image.x, &image.y);
    const std::optional<Point> mapped = MapToScreen(image);
    ASSERT_TRUE(mapped.has_value());
    const double expected = std::hypot(mapped->x - points[2].x, mapped->y - points[2].y);
    EXPECT_GT(expected, 12.0);
    EXPECT_NEAR(points[2].error, expected, 1.5);
    for (size_t k = 0; k < points.size(); ++k) {
        if (k != 2) {
            EXPECT_LT(points[k].error, 5.0) << "point " << k;
        }
    }
}

// A calibration whose sixth target (672, 540) was answered 20 px off: the check finds the cells
// around that target clearly worse than the cells away from it.
TEST_F(CheckRunTest, ACalibrationCaptureTwentyPixelsOffShowsInTheCellsAroundIt) {
    RunSetup setup;
    setup.dotOn = 0;  // the companion alone shows the targets: the override below stays
    setup.tremorPx = 0.0;
    int told = 0;
    screen_->onTarget = [&] {
        if (sys.SystemRunning.load() != 0 || ++told != 6) return;
        sensor_->Responder().ShowTarget(672 + 20, 540);
    };
    CalibrateThenCheck(setup);
    const std::vector<Published> points = PublishedPoints();
    ASSERT_EQ(points.size(), 6u);
    // Cells 1, 2, 4 and 5 touch the disturbed target; cells 3 and 6 lie away from it.
    double around = 0.0;
    for (size_t k : {0u, 1u, 3u, 4u}) around = std::max(around, points[k].error);
    const double away = std::max(points[2].error, points[5].error);
    EXPECT_GT(around, 2.0 * away) << "around " << around << ", away " << away;
    const int worst = std::stoi(plat().Fact("check-max-point"));
    EXPECT_TRUE(worst == 1 || worst == 2 || worst == 4 || worst == 5) << worst;
}

TEST_F(CheckRunTest, ACancelledCheckPublishesNoFiguresAndRunsAgain) {
    screen_->onTarget = [&] {
        if (plat().Fact("spread-max").empty() || ShareLoad(share().DriverState) != Calibrating)
            return;
        if (TargetsTold().size() == 2) AskRunToStop();
    };
    CalibrateThenCheck({});
    EXPECT_EQ(plat().Fact("last-check"), "cancelled");
    EXPECT_TRUE(plat().Fact("check-points").empty());
    EXPECT_TRUE(HasDebug("Check cancelled"));
    ExpectRunningAsBefore();
}

// The grid of a check comes from outside (a signal's value): the calibration's own cells and the
// grids padlinkctl check accepts are taken, anything else is refused with a line.
struct CheckGridCase {
    const char* name;
    int columns, rows;
    bool taken;
};

class CheckGridTest : public CheckRunTest, public ::testing::WithParamInterface<CheckGridCase> {};

TEST_P(CheckGridTest, OnlyTheGridsPadlinkctlAsksForAreTaken) {
    const CheckGridCase& c = GetParam();
    Run({});
    ExpectBackToRunning();
    plat().ClearEvents();
    const std::vector<std::string> noticesBefore = plat().Notices();

    AskForCheck(c.columns, c.rows);

    EXPECT_EQ(runControl.checkAsked.load(), c.taken);
    std::vector<std::string> said = plat().Notices();
    said.erase(said.begin(), said.begin() + static_cast<long>(noticesBefore.size()));
    if (c.taken) {
        EXPECT_TRUE(said.empty());
        EXPECT_EQ(runControl.checkColumns.load(), c.columns);
        EXPECT_EQ(runControl.checkRows.load(), c.rows);
        return;
    }
    EXPECT_EQ(said, std::vector<std::string>{
                        "warning: a check's grid must have 1 to 10 cells along each side; " +
                        std::to_string(c.columns) + " x " + std::to_string(c.rows) +
                        " is refused and nothing was checked"});
    // No check is taken by the next reports: the pointer keeps running.
    plat().Advance(20);
    EXPECT_TRUE(Only("thread").empty());
    EXPECT_EQ(ShareLoad(share().DriverState), Running);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, CheckGridTest,
    ::testing::Values(CheckGridCase{"TheCalibrationsOwnCells", 0, 0, true},
                      CheckGridCase{"OneCell", 1, 1, true}, CheckGridCase{"TenByTen", 10, 10, true},
                      // A signal's value of -1, and the grid it gave when cut to two bytes.
                      CheckGridCase{"MinusOne", -1, 255, false},
                      CheckGridCase{"MinusOneCutToBytes", 255, 255, false},
                      CheckGridCase{"ElevenColumns", 11, 3, false},
                      CheckGridCase{"NoRows", 4, 0, false},
                      CheckGridCase{"NoColumns", 0, 4, false}),
    CaseName<CheckGridCase>);

// No calibration, or no driver running: the check is not taken and a line says why.
TEST_F(CheckRunTest, WithoutACalibrationNoCheckIsTaken) {
    Connect({});
    AskForCheck(0, 0);
    plat().Advance(20);
    EXPECT_TRUE(Only("thread").empty());
    EXPECT_TRUE(HasDebug("Check: no calibration to check"));
    EXPECT_EQ(plat().Notices(),
              std::vector<std::string>{"info: there is no calibration to check; calibrate first"});
}

}  // namespace
}  // namespace padlink::test
