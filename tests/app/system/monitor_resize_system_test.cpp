// The driver follows its monitor while it runs: a resize of the X screen's output is noticed
// through RandR and the driver says that a new calibration is needed.
#include <gtest/gtest.h>

#include <string>

#include "core/share_block.h"
#include "desktop_system_fixture.h"
#include "support/xrandr_layout.h"

namespace padlink::test {
namespace {

class MonitorResizeSystemTest : public DesktopSystemTest {};

TEST_F(MonitorResizeSystemTest, AResizedMonitorAsksForACalibration) {
    SessionSettings settings;
    settings.flashFile = MakeTempDir() + "/flash.bin";
    std::string error;
    ASSERT_TRUE(WriteCalibratedFlash(settings.flashFile, &error)) << error;
    settings.driverArgs = {"--output", "screen"};
    DesktopSession session;
    ASSERT_TRUE(session.Start(settings, &error)) << error;

    ASSERT_TRUE(SetOutputMode(800, 600));
    const std::string line =
        "padlink: the pen's monitor is now 800 x 600, the calibration was made for 1024 x 768: "
        "recalibrate (padlinkctl calibrate)\n";
    EXPECT_TRUE(WaitFor(
        [&] {
            return ReadFileText(session.Dir() + "/padlink.err").find(line) != std::string::npos;
        },
        5000))
        << session.Report();
    EXPECT_EQ(DriverStateNow(), Running) << "the driver goes on";
}

}  // namespace
}  // namespace padlink::test
