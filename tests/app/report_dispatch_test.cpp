// The report dispatch: calibration requests, running-mode report kinds, command-mode replies.
#include "app/report_dispatch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/driver_mode.h"
#include "core/point.h"
#include "core/report_count.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/command_channel.h"
#include "pointer/basic_pointer.h"
#include "pointer/hold_pointer.h"
#include "pointer/pointer_input.h"
#include "pointer/signk_pointer.h"
#include "support/driver_fixture.h"
#include "tables/reference_grid.h"

namespace padlink::test {
namespace {

class DispatchTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        sys.DeviceCode = 0x5A;
    }
    // Hands the dispatch one report; returns it as the dispatch left it.
    std::vector<uint8_t> Feed(std::vector<uint8_t> report) {
        dialog_.OnSensorReport(report.data());
        return report;
    }
};

TEST_F(DispatchTest, RunningReportKindsCountAndLinkAsTheyShould) {
    sys.SystemRunning = 1;
    // Count 0: only the device code is refreshed.
    Feed({0, 0xFF, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ShareLoad(share().DeviceCode), 0x5A);
    EXPECT_EQ(reportClock.ReportCount, 0);
    EXPECT_EQ(ShareLoad(share().LinkState), 0);

    // A header, even with count 1, only keeps bytes 2 to 6.
    EXPECT_EQ(Feed({0, 0xFE, 1, 2, 3, 4, 5, 1, 0})[7], 0);
    EXPECT_EQ(std::vector<uint8_t>(dispatch.HeaderBytes, dispatch.HeaderBytes + 5),
              (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(reportClock.ReportCount, 0);
    EXPECT_EQ(ShareLoad(share().LinkState), 0);

    // Two data reports on one header, then no light.
    Feed({0, 9, 9, 9, 9, 9, 9, 6, 0});
    Feed({0, 8, 8, 8, 8, 8, 8, 6, 0});
    EXPECT_EQ(reportClock.ReportCount, 2);
    EXPECT_EQ(ShareLoad(share().LinkState), 1);
    EXPECT_EQ(dispatch.HeaderBytes[0], 1);
    std::vector<uint8_t> noLight = Feed({0, 0xFF, 0, 0, 0, 0, 0, 1, 0});
    EXPECT_EQ(noLight[7], 0);
    EXPECT_EQ(reportClock.ReportCount, 3);
    EXPECT_EQ(channel.Buff_Count.load(), 0);  // nothing reaches the reply buffer while running
}

TEST_F(DispatchTest, CommandModeAppendsThePayloadBoundedToSixBytes) {
    std::vector<uint8_t> report = Feed({0, 0xFE, 1, 2, 3, 4, 5, 2, 0});
    EXPECT_EQ(report[7], 0);
    Feed({0, 0xFF, 0, 0, 0, 0, 0, 1, 0});
    Feed({0, 10, 11, 12, 13, 14, 15, 200, 77});  // a count beyond the report
    uint8_t buf[9] = {};
    ASSERT_EQ(TakeReply(buf, 9), 9);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 9),
              (std::vector<uint8_t>{0xFE, 1, 0xFF, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(ShareLoad(share().DeviceCode), 0x5A);
    EXPECT_EQ(reportClock.ReportCount, 0);
}

TEST_F(DispatchTest, CalibrationRequestTakesTheNextReportEvenANullOne) {
    Feed({0, 1, 2, 3, 4, 5, 6, 6, 0});  // reply bytes of an earlier worker
    sys.SystemRunning = 1;
    ShareStore(share().CalibF, 1);
    plat().ClearEvents();
    dialog_.OnSensorReport(nullptr);
    EXPECT_EQ(sys.SystemRunning.load(), 0);
    EXPECT_EQ(ShareLoad(share().DriverState), Calibrating);
    EXPECT_EQ(ShareLoad(share().CalibF), 0);
    EXPECT_EQ(channel.Buff_Count.load(), 0);
    EXPECT_TRUE(ChannelClaimed());
    EXPECT_EQ(plat().Events(), (std::vector<std::string>{
                                   "debug Stop running",
                                   "debug Calibrate a ------------------------\\n", "thread"}));
}

TEST_F(DispatchTest, RequestWaitsWhileAnotherWorkerOwnsTheChannel) {
    ChannelLease startup = TryClaimChannel();  // the start-up sequence is talking to the sensor
    ASSERT_TRUE(startup);
    ShareStore(share().CalibF, 1);
    Feed({0, 0x41, 0x02, 0, 0, 0, 0, 2, 0});
    EXPECT_EQ(ShareLoad(share().CalibF), 1);
    EXPECT_EQ(channel.Buff_Count.load(), 2);  // handled as usual
    EXPECT_TRUE(Only("thread").empty());

    startup.Release();
    Feed({0, 0x41, 0x02, 0, 0, 0, 0, 2, 0});
    EXPECT_EQ(ShareLoad(share().CalibF), 0);
    EXPECT_EQ(Only("thread").size(), 1u);
    EXPECT_EQ(channel.Buff_Count.load(), 0);  // the channel was emptied for the run

    // A second request while that run owns the channel waits for it as well, and the first
    // report after the run has given the channel back takes it.
    ShareStore(share().CalibF, 1);
    Feed({0, 0xFF, 0, 0, 0, 0, 0, 1, 0});
    EXPECT_EQ(Only("thread").size(), 1u);
    EXPECT_EQ(ShareLoad(share().CalibF), 1);
    TakeHandOver().Release();  // the end of the run
    Feed({0, 0xFF, 0, 0, 0, 0, 0, 1, 0});
    EXPECT_EQ(Only("thread").size(), 2u);
    EXPECT_EQ(ShareLoad(share().CalibF), 0);
    EXPECT_EQ(ShareLoad(share().DriverState), Calibrating);
    EXPECT_TRUE(ChannelClaimed());
}

// A touch in progress, in one pointer mode, when a calibration request is taken.
struct HeldTouchCase {
    const char* name;
    int signK, hold;        // the pointer mode selected
    int points;             // reports with the pen at (100, 100) ...
    bool movesOn;           // ... then at (120, 100)
    const char* atRequest;  // mouse event between "Stop running" and the run's start, or ""
};

void PrintTo(const HeldTouchCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldTouchTest : public DispatchTest, public ::testing::WithParamInterface<HeldTouchCase> {
  protected:
    void SetUp() override {
        DispatchTest::SetUp();
        ResetBasicPointer();
        ResetHoldPointer();
        ResetSignKPointer();
        plat().SetScreenSize(65535, 65535);
    }
    // One position report as the dispatch passes it on to pointer output.
    void PenAt(double x, double y) {
        ++reportClock.ReportCount;
        PointerInput(Point{x, y});
    }
};

TEST_P(HeldTouchTest, RequestEndsTheTouchBeforeTheRunStarts) {
    const HeldTouchCase& c = GetParam();
    ShareStore(share().SignKMode, c.signK);
    ShareStore(share().HoldMode, c.hold);
    sys.SystemRunning = 1;
    for (int i = 0; i < c.points; ++i) PenAt(100, 100);
    if (c.movesOn) PenAt(120, 100);
    plat().ClearEvents();

    ShareStore(share().CalibF, 1);
    Feed({0, 9, 9, 9, 9, 9, 9, 6, 0});

    std::vector<std::string> expected = {"debug Stop running"};
    if (*c.atRequest != '\0') expected.push_back(c.atRequest);
    expected.push_back("debug Calibrate a ------------------------\\n");
    expected.push_back("thread");
    EXPECT_EQ(plat().Events(), expected);

    // The run ends; the pen is away. Nothing of the touch from before the run comes back.
    plat().ClearEvents();
    TakeHandOver().Release();
    sys.SystemRunning = 1;
    for (int i = 0; i < 6; ++i) Feed({0, 0xFF, 0, 0, 0, 0, 0, 1, 0});
    EXPECT_EQ(Only("mouse"), std::vector<std::string>{});
}

// Left up, as a lift sends it: flags 0x0004 with the button arguments 1, 1.
constexpr const char* kLeftUp = "mouse 0x0004 1 1 0 0";

INSTANTIATE_TEST_SUITE_P(
    Modes, HeldTouchTest,
    ::testing::Values(
        HeldTouchCase{"DefaultModeDragging", 0, 0, 2, true, kLeftUp},
        // The hold mode has left its box: a left drag.
        HeldTouchCase{"HoldModeDragging", 0, 1, 2, true, kLeftUp},
        // The fifth point of a touch is passed through to the default mode, which presses.
        HeldTouchCase{"GestureModePassingThrough", 1, 0, 5, false, kLeftUp},
        // No button is down yet: nothing to release, and no click long after the touch.
        HeldTouchCase{"HoldModeUndecided", 0, 1, 2, false, ""},
        HeldTouchCase{"GestureModeHoldingATap", 1, 0, 2, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DispatchTest, FailedReadEndsTheDriverThroughCancel) {
    ShareStore(share().LinkState, 1);
    EXPECT_EXIT(dialog_.OnSensorReport(nullptr), ::testing::ExitedWithCode(0),
                "tone 300 300 on\n.*debug GlidexHID Exit\n.*exit 0\nDriverState=-1 .*code=0\n"
                "notice info: the sensor was unplugged or its connection closed; the driver "
                "ends\n$");
}

}  // namespace
}  // namespace padlink::test
