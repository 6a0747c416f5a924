// Pointer input through XTest on a private Xvfb: clicks, right clicks and drags reach an X
// client's window at the touched pixel.
#include "platform/linux/xtest_pointer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/exit_codes.h"
#include "platform/linux/linux_platform.h"
#include "support/x11_client.h"
#include "xvfb_fixture.h"

namespace padlink::test {
namespace {

LinuxOptions XtestOptions() {
    LinuxOptions options;
    options.pointer = "xtest";
    options.debugToStderr = false;
    return options;
}

class XtestPointerTest : public XvfbTest {
  protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(client_.Connected());
        client_.ShowWindow(200, 100, 600, 400, 0x202020);
        platform_ = std::make_unique<LinuxPlatform>(XtestOptions());
    }
    void MoveTo(double x, double y) { platform_->PointerMove(x, y); }
    void Button(uint32_t flags) { platform_->PointerButton(flags); }

    X11Client client_;
    std::unique_ptr<LinuxPlatform> platform_;
};

void ExpectAt(const PointerEvent& event, int x, int y) {
    EXPECT_NEAR(event.rootX, x, 2);
    EXPECT_NEAR(event.rootY, y, 2);
}

struct ClickCase {
    const char* name;
    uint32_t down, up;
    unsigned button;
};

class XtestClickTest : public XtestPointerTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(XtestClickTest, PressAndReleaseArriveAtTheTouchedPixel) {
    const ClickCase& c = GetParam();
    MoveTo(437, 251);
    Button(c.down);
    Button(c.up);
    std::vector<PointerEvent> events = client_.Events(3000, ButtonRelease);
    std::vector<PointerEvent> buttons;
    for (const PointerEvent& e : events)
        if (e.type != MotionNotify) buttons.push_back(e);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].type, ButtonPress);
    EXPECT_EQ(buttons[0].button, c.button);
    ExpectAt(buttons[0], 437, 251);
    EXPECT_EQ(buttons[1].type, ButtonRelease);
    EXPECT_EQ(buttons[1].button, c.button);
    ExpectAt(buttons[1], 437, 251);
}

INSTANTIATE_TEST_SUITE_P(Buttons, XtestClickTest,
                         ::testing::Values(ClickCase{"Left", 0x0002, 0x0004, 1},
                                           ClickCase{"Right", 0x0008, 0x0010, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XtestPointerTest, DragMovesWithTheLeftButtonHeld) {
    MoveTo(300, 200);
    Button(0x0002);
    MoveTo(320, 210);
    MoveTo(345, 222);
    Button(0x0004);
    std::vector<PointerEvent> events = client_.Events(3000, ButtonRelease);
    std::vector<PointerEvent> held;
    for (const PointerEvent& e : events)
        if (e.type == MotionNotify && (e.state & Button1Mask)) held.push_back(e);
    ASSERT_EQ(held.size(), 2u);
    ExpectAt(held[0], 320, 210);
    ExpectAt(held[1], 345, 222);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, ButtonRelease);
    ExpectAt(events.back(), 345, 222);
}

// Target circles take no input: a touch on one still reaches the window below it.
TEST_F(XtestPointerTest, ClickOnATargetCircleReachesTheWindowBelow) {
    platform_->DrawCircle(500, 300, TargetColour::Green);
    MoveTo(500, 300);
    Button(0x0002);
    Button(0x0004);
    std::vector<PointerEvent> events = client_.Events(3000, ButtonRelease);
    platform_->Repaint();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, ButtonRelease);
    ExpectAt(events.back(), 500, 300);
}

// The reader thread moves the pointer while the calibration thread draws and keeps awake: each
// service has its own connection and lock, and a click still arrives after both are done.
TEST_F(XtestPointerTest, PointerAndTargetsFromTwoThreads) {
    std::thread drawing([this] {
        for (int i = 0; i < 50; ++i) {
            platform_->DrawCircle(250 + 10 * i, 600, TargetColour::Green);
            platform_->KeepAwake();
            int width = 0, height = 0;
            platform_->ScreenSize(&width, &height);
        }
        platform_->Repaint();
    });
    for (int i = 0; i < 200; ++i) MoveTo(250 + i, 150 + i);
    drawing.join();
    MoveTo(437, 251);
    Button(0x0002);
    Button(0x0004);
    std::vector<PointerEvent> events = client_.Events(3000, ButtonRelease);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, ButtonRelease);
    ExpectAt(events.back(), 437, 251);
}

bool UinputUsable() {
    return access("/dev/uinput", W_OK) == 0;
}

// Without uinput, "auto" takes XTest on the reachable display.
TEST_F(XtestPointerTest, AutoTakesXtestWhenUinputCannotBeOpened) {
    if (UinputUsable()) GTEST_SKIP() << "auto takes uinput here; its input would miss Xvfb";
    LinuxOptions options = XtestOptions();
    options.pointer = "auto";
    platform_.reset();
    platform_ = std::make_unique<LinuxPlatform>(options);
    MoveTo(611, 333);
    Button(0x0008);
    Button(0x0010);
    std::vector<PointerEvent> events = client_.Events(3000, ButtonRelease);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().button, 3u);
    ExpectAt(events.back(), 611, 333);
}

// With neither uinput nor a display, "auto" says that pointer input is off: in one debug line,
// and in a warning for the person.
TEST(PointerChoice, AutoWithoutUinputOrDisplayIsOffWithADebugLineAndAWarning) {
    const char* saved = std::getenv("DISPLAY");
    std::string display = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    LinuxOptions options;
    options.pointer = "auto";
    ::testing::internal::CaptureStderr();
    { LinuxPlatform platform(options); }
    std::string lines = ::testing::internal::GetCapturedStderr();
    if (saved != nullptr) setenv("DISPLAY", display.c_str(), 1);
    if (UinputUsable()) {
        EXPECT_EQ(lines,
                  "Pointer: uinput virtual pointer\n"
                  "padlink: pointer input through uinput (/dev/uinput can be opened)\n");
    } else {
        EXPECT_EQ(lines,
                  "Pointer: /dev/uinput cannot be opened and no X display with XTest is "
                  "reachable; pointer input is off\n"
                  "padlink: warning: no pointer input: /dev/uinput cannot be opened and no X "
                  "display with XTest is reachable\n");
    }
}

// XTest asked for by name without a display would leave the pen moving nothing: the driver
// ends at once, with the line that says why and the code of a missing display.
TEST(PointerChoice, XtestWithoutADisplayEndsTheDriver) {
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            LinuxOptions options;
            options.pointer = "xtest";
            options.debugToStderr = false;
            LinuxPlatform platform(options);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(exit_code::kNoDisplay),
        "^padlink: error: --pointer xtest needs an X display with XTest, and none is reachable "
        "\\(DISPLAY is not set\\); the driver ends\n$");
}

class LostDisplayTest : public XvfbTest {};

// Losing the X server ends the driver as its other fatal conditions do: one debug line, one line
// for the person and the code of a missing display, never Xlib's exit(1) from the middle of a
// request with the other threads running.
TEST_F(LostDisplayTest, PointerInputAfterTheServerEndedEndsTheProcessWithTheNoDisplayCode) {
    EXPECT_EXIT(
        {
            XvfbServer own;  // the suite's server stays for the other tests
            if (!own.Start(640, 480)) std::_Exit(3);
            LinuxOptions options = XtestOptions();
            options.debugToStderr = true;
            LinuxPlatform platform(options);
            SetPlatform(&platform);
            own.Stop();
            for (int i = 0; i < 100; ++i) {
                platform.PointerMove(15, 15);
                usleep(10000);
            }
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(exit_code::kNoDisplay),
        "X display lost; the driver ends\n"
        "padlink: error: the X display went away \\(the session ended\\?\\); the driver ends\n");
}

// Points in the margin outside the screen land on its edge.
TEST(PixelOnMonitor, EdgesAndOutsideValuesStayOnTheScreen) {
    EXPECT_EQ(PixelOnMonitor(0, 1366), 0);
    EXPECT_EQ(PixelOnMonitor(1365.9, 1366), 1365);
    EXPECT_EQ(PixelOnMonitor(-7.5, 1366), 0);
    EXPECT_EQ(PixelOnMonitor(-1e300, 1366), 0);
    EXPECT_EQ(PixelOnMonitor(1400, 1366), 1365);
    EXPECT_EQ(PixelOnMonitor(1e300, 1366), 1365);
    EXPECT_EQ(PixelOnMonitor(std::nan(""), 1366), 0);
}

// Every point lands on its nearest pixel.
TEST(PixelOnMonitor, EveryPointLandsOnItsNearestPixel) {
    for (int extent : {640, 768, 1024, 1080, 1366, 1920, 2160, 3840, 7680}) {
        for (int pixel = 0; pixel < extent; ++pixel) {
            ASSERT_EQ(PixelOnMonitor(pixel + 0.49, extent), pixel) << "extent " << extent;
            if (pixel > 0) {
                ASSERT_EQ(PixelOnMonitor(pixel - 0.49, extent), pixel);
            }
        }
    }
}

}  // namespace
}  // namespace padlink::test
