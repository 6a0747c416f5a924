// padlinkctl's calibration window covers the monitor it is given, where the driver given the
// same --output draws its targets, on a desktop of two monitors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "companion/companion_socket.h"
#include "ctl/target_progress.h"
#include "ctl/target_window.h"
#include "screen_reader.h"
#include "support/xrandr_layout.h"
#include "support/xvfb_server.h"

namespace padlink::test {
namespace {

TEST(TargetWindowOutput, CoversTheNamedMonitorAndShowsTheTargetsThere) {
    XvfbServer xvfb(2304, 1024);
    if (!xvfb.Running()) GTEST_SKIP() << "Xvfb cannot start here";
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    ASSERT_TRUE(SetMonitors({{"LEFT", 0, 0, 1280, 1024, true}, {"RIGHT", 1280, 0, 1024, 768}}));
    ScreenReader screen;
    ASSERT_TRUE(screen.Open(xvfb.Display()));

    TargetWindow window;
    ASSERT_TRUE(window.Open(xvfb.Display(), "RIGHT"));
    TargetProgress progress;
    progress.Begin(12);
    progress.Take({kCalMessage, kCalStart, 0});
    progress.Take({kCalMessage, 51, 51});
    window.Show(progress);
    const unsigned long green = 0x32FF00;
    EXPECT_EQ(screen.Pixel(1280 + 51 + 20, 51), green) << "the ring, on RIGHT";
    EXPECT_NE(screen.Pixel(51 + 20, 51), green) << "nothing on LEFT";
    window.Hide();
}

}  // namespace
}  // namespace padlink::test
