// padlinkctl's calibration window covers the monitor it is given, where the driver given the
// same --output draws its targets, on a desktop of two monitors.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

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

// Esc pressed while the window shows a run reaches the window, which has taken the keyboard (it
// has no window manager's focus of its own); padlinkctl targets then cancels the run.
TEST(TargetWindowOutput, EscWhileTheWindowShowsIsTaken) {
    XvfbServer xvfb(1280, 1024);
    if (!xvfb.Running()) GTEST_SKIP() << "Xvfb cannot start here";
    TargetWindow window;
    ASSERT_TRUE(window.Open(xvfb.Display()));
    TargetProgress progress;
    progress.Begin(12);
    progress.Take({kCalMessage, kCalStart, 0});
    progress.Take({kCalMessage, 51, 51});
    window.Show(progress);
    EXPECT_FALSE(window.DrainEvents());

    ScreenReader keyboard;
    ASSERT_TRUE(keyboard.Open(xvfb.Display()));
    keyboard.PressEscape();
    bool escape = false;
    for (int tries = 0; tries < 100 && !escape; ++tries) {
        escape = window.DrainEvents();
        if (!escape) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(escape);
    window.Hide();
}

}  // namespace
}  // namespace padlink::test
