// The driver on a desktop of two monitors (a wide Xvfb screen split with RandR): with --output
// naming the right-hand monitor, a calibration shows its targets there and a touch then lands
// on the touched pixel of that monitor, through XTest and through the uinput mapping computed
// for the whole desktop; without --output, the primary monitor is the sensor's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/share_block.h"
#include "desktop_session.h"
#include "platform/linux/desktop_mapping.h"
#include "support/split_screen_test.h"
// After gtest: the X headers' macros clash with it.
#include "support/x11_client.h"

namespace padlink::test {
namespace {

constexpr uint32_t kGreen = 0x32FF00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// LEFT, the primary monitor, is larger than the screen the simulated sensor looks at; RIGHT
// is that screen.
const TestMonitor& kLeft = kSplitLeft;
const TestMonitor& kRight = kSplitRight;
static_assert(kScreenW == 1024 && kScreenH == 768, "RIGHT is the simulated sensor's screen");

// The first reference pixel of a 4 × 3 grid with side space 5 on a monitor, in root pixels.
int FirstTargetX(const TestMonitor& m) {
    return m.x + (m.width / 4) / 5;
}
int FirstTargetY(const TestMonitor& m) {
    return m.y + (m.height / 3) / 5;
}

bool GreenCircleAt(X11Client& screen, int x, int y) {
    Screenshot shot = screen.Capture(x - 6, y - 6, 13, 13);
    return !shot.pixels.empty() && shot.At(x, y) == kWhite && shot.At(x - 6, y) == kGreen &&
           shot.At(x + 6, y) == kGreen && shot.At(x, y - 6) == kGreen;
}

// Waits up to `ms` for the green circle of a target at (x, y).
bool WaitForGreenCircle(X11Client& screen, int x, int y, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (GreenCircleAt(screen, x, y)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The absolute move that went with the first left press of the trace: flags, dx, dy.
bool MoveBeforeFirstPress(const std::string& trace, int32_t* dx, int32_t* dy) {
    std::istringstream lines(trace);
    bool moved = false;
    for (std::string line; std::getline(lines, line);) {
        unsigned long ms = 0;
        unsigned flags = 0;
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), "%lu mouse 0x%x %d %d", &ms, &flags, &x, &y) != 4) continue;
        if ((flags & 0x8001) == 0x8001) {
            *dx = x;
            *dy = y;
            moved = true;
        }
        if (flags & 0x0002) return moved;
    }
    return false;
}

// The desktop pixel a compositor gives an absolute axis value, as libinput scales it.
int CompositorPixel(int32_t axis, int desktopExtent) {
    return static_cast<int>(static_cast<int64_t>(axis) * desktopExtent / 65536);
}

class TwoMonitorsSystemTest : public SplitScreenTest {
  protected:
    void SetUp() override {
        SplitScreenTest::SetUp();
        if (!ScreenReady()) return;
        ASSERT_TRUE(screen_.Connected());
    }

    // Starts a session with a blank sensor (its flash in `flash`), asks for a 4 × 3 calibration
    // and waits for its first target on `monitor`.
    void ExpectFirstTargetOn(const TestMonitor& monitor, const TestMonitor& other,
                             const std::vector<std::string>& driverArgs, const std::string& flash,
                             DesktopSession& session) {
        SessionSettings settings;
        settings.flashFile = flash;
        settings.driverArgs = driverArgs;
        std::string error;
        ASSERT_TRUE(session.Start(settings, &error)) << error;
        ASSERT_TRUE(RequestCalibration(4, 3, 5));
        ASSERT_TRUE(WaitForDriverState(Calibrating, 5000)) << session.Report();
        EXPECT_TRUE(
            WaitForGreenCircle(screen_, FirstTargetX(monitor), FirstTargetY(monitor), 20000))
            << "no target at " << FirstTargetX(monitor) << "," << FirstTargetY(monitor) << "\n"
            << session.Report();
        EXPECT_FALSE(GreenCircleAt(screen_, FirstTargetX(other), FirstTargetY(other)))
            << "a target on the other monitor";
    }

    X11Client screen_;
};

TEST_F(TwoMonitorsSystemTest, CalibratedOnTheNamedMonitorATouchLandsOnItsPixel) {
    const std::string flash = MakeTempDir() + "/flash.bin";  // blank: no record yet
    {
        DesktopSession calibration;
        ASSERT_NO_FATAL_FAILURE(
            ExpectFirstTargetOn(kRight, kLeft, {"--output", "RIGHT"}, flash, calibration));
        ASSERT_TRUE(WaitForDriverState(Running, 60000)) << calibration.Report();
    }

    // The sensor now holds the calibration made on RIGHT; the pen taps its pixel (300, 200).
    X11Client tap;
    ASSERT_TRUE(tap.Connected());
    tap.ShowWindow(kRight.x + 270, kRight.y + 170, 60, 60, 0x404040);
    SessionSettings settings;
    settings.flashFile = flash;
    settings.driverArgs = {"--output", "RIGHT"};
    settings.penScript = "lift 100\ntap 300 200 5\nlift 30\n";
    DesktopSession session;
    std::string error;
    ASSERT_TRUE(session.Start(settings, &error)) << error;
    std::vector<PointerEvent> events = tap.Events(10000, ButtonRelease);
    ASSERT_FALSE(events.empty()) << session.Report();
    const PointerEvent& release = events.back();
    ASSERT_EQ(release.type, ButtonRelease) << session.Report();
    EXPECT_NEAR(release.rootX, kRight.x + 300, 2);
    EXPECT_NEAR(release.rootY, kRight.y + 200, 2);
    session.Stop();

    // The same move through uinput: the axes spread over the whole desktop.
    int32_t dx = 0, dy = 0;
    ASSERT_TRUE(MoveBeforeFirstPress(session.Trace(), &dx, &dy)) << session.Report();
    // The trace's absolute units back to pixels of the monitor, as the driver moved in them.
    const double x = dx * (kRight.width / 65535.0);
    const double y = dy * (kRight.height / 65535.0);
    int32_t axisX = MonitorToDesktopAxis(x, kRight.x, kRight.width, kDesktopW);
    int32_t axisY = MonitorToDesktopAxis(y, kRight.y, kRight.height, kDesktopH);
    EXPECT_NEAR(CompositorPixel(axisX, kDesktopW), kRight.x + 300, 2);
    EXPECT_NEAR(CompositorPixel(axisY, kDesktopH), kRight.y + 200, 2);
    // Spread over the monitor alone, as before, the move would land on the left monitor.
    EXPECT_LT(CompositorPixel(dx, kDesktopW), kLeft.width);
}

TEST_F(TwoMonitorsSystemTest, WithoutOutputThePrimaryMonitorIsTheSensors) {
    DesktopSession session;
    ASSERT_NO_FATAL_FAILURE(
        ExpectFirstTargetOn(kLeft, kRight, {}, MakeTempDir() + "/flash.bin", session));
}

}  // namespace
}  // namespace padlink::test
