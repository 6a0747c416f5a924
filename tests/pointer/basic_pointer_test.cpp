// The default pointer mode replayed from report tables: press, drag, release, double-click aid.
#include <climits>
#include <cmath>

#include "core/report_count.h"
#include "platform/absolute_units.h"
#include "pointer/mouse_output.h"
#include "pointer/pointer_script.h"

namespace padlink::test {
namespace {

class BasicPointerTable : public PointerTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(BasicPointerTable, SendsExactlyTheseEffects) {
    Play(GetParam().reports);
}

const char* const kPress101 = "move 101,100 | Ldown | awake";

INSTANTIATE_TEST_SUITE_P(
    Sequences, BasicPointerTable,
    ::testing::Values(
        Sequence{"OneSampleContactSendsNothing", {At(100, 100), Lift(), Lift(), At(300, 300)}},
        Sequence{"TwoSampleContactPressesAtTheAverage",
                 {At(100, 100), At(102, 100, kPress101), Lift("Lup"), Lift()}},
        // Smoothed positions 100, 101, 102, ...: a move whenever 3 pixels have added up.
        Sequence{"DriftOfOnePixelMovesEveryThirdReport",
                 {At(99.5, 100), At(100.5, 100, "move 100,100 | Ldown | awake"), At(101.5, 100),
                  At(102.5, 100), At(103.5, 100, "move 103,100"), At(104.5, 100), At(105.5, 100),
                  At(106.5, 100, "move 106,100"), Lift("Lup")}},
        Sequence{"DragThresholdAddsBothAxes",
                 {At(100, 100), At(100, 100, "move 100,100 | Ldown | awake"),
                  At(102, 102) /* (101,101): 2 */, At(102, 102, "move 102,102") /* 4 */}},
        // A rejected sample ends the contact; the next good one only seeds a new one.
        Sequence{"RejectedSampleReleasesMidDrag",
                 {At(100, 100), At(100, 100, "move 100,100 | Ldown | awake"),
                  At(106, 100, "move 103,100"), Lift("Lup"), At(106, 100),
                  At(110, 100, "move 108,100 | Ldown | awake")}},
        Sequence{"HeldButtonHasNoTimeOut",
                 Then({{At(100, 100), At(100, 100, "move 100,100 | Ldown | awake")},
                       Times(500, At(100, 100)),
                       {Lift("Lup")}})}),
    [](const auto& info) { return std::string(info.param.name); });

// Two taps of two samples each, the second pressed at (100 + dx, 100 + dy), with `gap` more
// no-point reports between them than the one that lifts the first tap.
struct DoubleTap {
    double dx;
    double dy;
    int gap;
    bool extraClick;
};

std::vector<Report> DoubleTapReports(const DoubleTap& t) {
    const double x = 100 + t.dx;
    const double y = 100 + t.dy;
    const std::string at =
        "move " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    return Then({{At(100, 100), At(100, 100, "move 100,100 | Ldown | awake"), Lift("Lup")},
                 Times(t.gap, Lift()),
                 {At(x, y), At(x, y, at + " | Ldown | awake"),
                  Lift(t.extraClick ? "Lup | " + at + " | Ldown | sleep 5 | Lup" : "Lup")}});
}

class DoubleClickAidTable : public PointerTest, public ::testing::WithParamInterface<DoubleTap> {};

TEST_P(DoubleClickAidTable, AddsAClickOnlyBesideARecentPress) {
    Play(DoubleTapReports(GetParam()));
}

// The first press is at report 2; the second tap's release comes 4 + gap reports later.
INSTANTIATE_TEST_SUITE_P(
    Offsets, DoubleClickAidTable,
    ::testing::Values(DoubleTap{+3, 0, 1, true},    // |3 + 0.5| > 2.5
                      DoubleTap{-3, 0, 1, false},   // inside the inner box, which leans left
                      DoubleTap{-4, 0, 1, true},    // just left of the inner box
                      DoubleTap{+2, +2, 1, false},  // inside the inner box
                      DoubleTap{0, +3, 1, true},    // below the inner box
                      DoubleTap{0, 0, 1, false},    // the same place
                      DoubleTap{7, 5, 1, true},     // still inside the outer box
                      DoubleTap{8, 0, 1, false},    // too far apart to be one place
                      DoubleTap{0, 6, 1, false}, DoubleTap{-8, 0, 1, false},
                      DoubleTap{3, 0, 20, true},    // released 24 reports after the first press
                      DoubleTap{3, 0, 21, false}),  // 25 reports: too slow
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The report clock is a 32-bit counter; its wrap must neither invent nor lose a double click.
TEST_F(PointerTest, DoubleClickAidCountsAcrossTheClockWrap) {
    // The first press lands at INT_MAX - 2, the release after the wrap.
    reportClock.ReportCount = INT_MAX - 4;
    Play(DoubleTapReports({3, 0, 0, true}));

    reportClock.ReportCount = INT_MAX - 100;  // a long pause across the wrap is still a long pause
    Play(DoubleTapReports({3, 0, 200, false}));
}

// The one place where tests see the real screen scale: 1024 x 768 pixels.
TEST_F(PointerTest, MovesCarryTruncatedAbsoluteCoordinatesEvenInTheMargins) {
    plat().SetScreenSize(1024, 768);
    // A point in the spX margin, left of the screen, then one right of it and below it.
    Play({At(-10, 50), At(-10, 50, "move -639,4266 | Ldown | awake"),
          At(1034, 770, "move 32767,34986"), At(1034, 770, "move 66174,65705")});
    EXPECT_EQ(AbsCoord(101, 65535.0 / 1024), 6463);
    EXPECT_EQ(AbsCoord(-0.9, 64.0), -57);  // toward zero, not down
}

TEST(AbsCoord, SaturatesWhatNoCoordinateCanHold) {
    EXPECT_EQ(AbsCoord(1e12, 64.0), INT32_MAX);
    EXPECT_EQ(AbsCoord(-1e12, 64.0), INT32_MIN);
    EXPECT_EQ(AbsCoord(std::nan(""), 64.0), 0);
}

// The five forms exactly as the desktop receives them.
TEST_F(PointerTest, EventsLeaveInTheFiveMouseEventForms) {
    Step(1, 100, 100);
    Step(1, 102, 100);
    Step(0, 0, 0);
    Step(1, 100, 100);
    Step(1, 102, 100);
    Step(0, 0, 0);
    SendRightClick(7.9, 8.2);
    EXPECT_EQ(
        plat().Events(),
        (std::vector<std::string>{
            "mouse 0x8001 101 100 0 0", "mouse 0x0002 1 1 0 0", "awake", "mouse 0x0004 1 1 0 0",
            "mouse 0x8001 101 100 0 0", "mouse 0x0002 1 1 0 0", "awake",
            "mouse 0x0004 1 1 0 0",  // no double-click aid: the presses coincide
            "mouse 0x8001 7 8 0 0", "mouse 0x0008 1 1 0 0", "sleep 5", "mouse 0x0010 1 1 0 0"}));
}

}  // namespace
}  // namespace padlink::test
