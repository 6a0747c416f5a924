// The driver with the XTest pointer on Xvfb: a scripted pen on the simulated sensor clicks,
// drags and (in hold mode) right-clicks X windows where it touches the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "desktop_system_fixture.h"
#include "sim/pen.h"
// After gtest: the X headers' macros clash with it.
#include "support/x11_client.h"

namespace padlink::test {
namespace {

constexpr double kTolerancePx = 2.0;

// A window of 60 × 60 pixels centred on a touch point, listening for the pointer.
void ShowWindowAround(X11Client& client, int x, int y) {
    client.ShowWindow(x - 30, y - 30, 60, 60, 0x404040);
}

std::vector<PointerEvent> OfType(const std::vector<PointerEvent>& events, int type) {
    std::vector<PointerEvent> found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [type](const PointerEvent& e) { return e.type == type; });
    return found;
}

// Distance of (x, y) from the straight line through (x1, y1) and (x2, y2).
double DistanceFromLine(double x, double y, double x1, double y1, double x2, double y2) {
    return std::fabs((x2 - x1) * (y1 - y) - (x1 - x) * (y2 - y1)) / std::hypot(x2 - x1, y2 - y1);
}

// Where the pen of `script` is on the first smoothed sample of its first touch: the mean of the
// touch's first two positions, as the pointer modes smooth them (a hold's tremor included).
sim::PenState FirstSmoothedTouch(const std::string& script) {
    sim::PenScript parsed;
    std::string error;
    EXPECT_TRUE(sim::ParsePenScript(script, &parsed, &error)) << error;
    sim::Pen pen(parsed);
    sim::PenState first;
    while (!pen.Done()) {
        sim::PenState state = pen.Next();
        if (!state.present) continue;
        if (!first.present) {
            first = state;
            continue;
        }
        return {true, (first.x + state.x) / 2, (first.y + state.y) / 2};
    }
    return {};
}

class DesktopPointerTest : public DesktopSystemTest {
  protected:
    // Starts a session on a sensor calibrated earlier, with `script` for the pen.
    void StartSession(int holdMode, const std::string& script) {
        SessionSettings settings;
        settings.holdMode = holdMode;
        settings.penScript = script;
        settings.flashFile = MakeTempDir() + "/flash.bin";
        std::string error;
        ASSERT_TRUE(WriteCalibratedFlash(settings.flashFile, &error)) << error;
        ASSERT_TRUE(session_.Start(settings, &error)) << error;
    }

    // Exactly one press and one release of `button` in `events`, both at (x, y).
    void ExpectOneClick(const std::vector<PointerEvent>& events, unsigned button, double x,
                        double y) {
        std::vector<PointerEvent> clicks;
        std::copy_if(events.begin(), events.end(), std::back_inserter(clicks),
                     [](const PointerEvent& e) { return e.type != MotionNotify; });
        ASSERT_EQ(clicks.size(), 2u) << session_.Report();
        ASSERT_EQ(clicks[0].type, ButtonPress);
        ASSERT_EQ(clicks[1].type, ButtonRelease);
        for (const PointerEvent& click : clicks) {
            EXPECT_EQ(click.button, button);
            EXPECT_NEAR(click.rootX, x, kTolerancePx);
            EXPECT_NEAR(click.rootY, y, kTolerancePx);
        }
    }

    DesktopSession session_;
};

TEST_F(DesktopPointerTest, TouchClicksAndDragDragsWhereThePenIs) {
    X11Client tap;
    X11Client drag;
    ASSERT_TRUE(tap.Connected() && drag.Connected());
    ShowWindowAround(tap, 300, 200);
    drag.ShowWindow(470, 370, 260, 160, 0x404040);
    // The pen steps one frame at a time from the driver's first Run on; the first second
    // leaves the driver time to switch to running (frames before that go to its reply buffer).
    ASSERT_NO_FATAL_FAILURE(StartSession(0,
                                         "lift 100\n"
                                         "tap 300 200 5\n"
                                         "lift 30\n"
                                         "drag 500 400 700 500 100\n"
                                         "lift 30\n"));
    const sim::PenState dragPress = FirstSmoothedTouch("drag 500 400 700 500 100");

    ExpectOneClick(tap.Events(10000, ButtonRelease), 1, 300, 200);

    std::vector<PointerEvent> dragged = drag.Events(10000, ButtonRelease);
    auto press = std::find_if(dragged.begin(), dragged.end(),
                              [](const PointerEvent& e) { return e.type == ButtonPress; });
    ASSERT_NE(press, dragged.end()) << session_.Report();
    EXPECT_EQ(press->button, 1u);
    // The press comes with the contact's first smoothed sample.
    EXPECT_NEAR(press->rootX, dragPress.x, kTolerancePx);
    EXPECT_NEAR(press->rootY, dragPress.y, kTolerancePx);
    ASSERT_EQ(dragged.back().type, ButtonRelease) << session_.Report();
    EXPECT_EQ(dragged.back().button, 1u);
    std::vector<PointerEvent> moves = OfType({press + 1, dragged.end() - 1}, MotionNotify);
    // About one move for every 3 pixels of the 300 that x and y travel together.
    EXPECT_GE(moves.size(), 50u);
    for (const PointerEvent& move : moves) {
        EXPECT_NE(move.state & Button1Mask, 0u) << "at " << move.rootX << "," << move.rootY;
        EXPECT_LE(DistanceFromLine(move.rootX, move.rootY, 500, 400, 700, 500), kTolerancePx)
            << "at " << move.rootX << "," << move.rootY;
    }
    // The last move lags the pen by half a step of smoothing and up to 3 pixels of the
    // motion threshold.
    EXPECT_NEAR(dragged.back().rootX, 700, 6);
    EXPECT_NEAR(dragged.back().rootY, 500, 6);
}

TEST_F(DesktopPointerTest, HoldInHoldModeClicksTheRightButton) {
    X11Client held;
    ASSERT_TRUE(held.Connected());
    ShowWindowAround(held, 800, 600);
    // The first second leaves the driver time to switch to running; the hold lasts a second.
    const std::string script = "lift 100\nhold 800 600 100\nlift 30\n";
    // The right click goes to the touch point, where the pen was when the touch began.
    const sim::PenState touch = FirstSmoothedTouch(script);
    ASSERT_TRUE(touch.present);
    ASSERT_NO_FATAL_FAILURE(StartSession(1, script));

    ExpectOneClick(held.Events(10000, ButtonRelease), 3, touch.x, touch.y);
    // The rest of the touch and its lift send no button at all.
    EXPECT_TRUE(OfType(held.Events(800, ButtonPress), ButtonPress).empty());
}

}  // namespace
}  // namespace padlink::test
