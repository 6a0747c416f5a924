// The hold pointer mode replayed from report tables: tap, drag, hold for a right click.
#include <climits>

#include "core/report_count.h"
#include "pointer/pointer_script.h"

namespace padlink::test {
namespace {

class HoldPointerTable : public PointerTest, public ::testing::WithParamInterface<Sequence> {
  protected:
    void SetUp() override {
        PointerTest::SetUp();
        SelectModes(0, 1);
    }
};

TEST_P(HoldPointerTable, SendsExactlyTheseEffects) {
    Play(GetParam().reports);
}

// The contact's first smoothed sample, at (100, 100) on report 2: keep-awake, and the pointer
// follows the pen without a button.
std::vector<Report> Touch100() {
    return {At(100, 100), At(100, 100, "awake | move 100,100")};
}

const char* const kRightClick100 = "move 100,100 | Rdown | sleep 5 | Rup";

INSTANTIATE_TEST_SUITE_P(
    Sequences, HoldPointerTable,
    ::testing::Values(
        Sequence{"OneSampleContactSendsNothing", {At(100, 100), Lift(), Lift()}},
        // The lift retraces the pending samples under a pressed button.
        Sequence{"TapBecomesALeftClick",
                 Then({Touch100(),
                       {At(102, 100) /* (101, 100) */,
                        Lift("move 100,100 | Ldown | move 101,100 | Lup"), Lift()}})},
        Sequence{
            "NinePixelsRightStartsADragAtTheTouchPoint",
            Then({Touch100(),
                  {At(104, 100) /* (102, 100) */,
                   At(114, 100, "move 100,100 | sleep 5 | Ldown | move 102,100 | move 109,100"),
                   At(114, 100, "move 114,100"), At(115, 101) /* 1 + 0.5 */,
                   At(116, 102, "move 115,101"), Lift("Lup"), Lift()}})},
        Sequence{
            "SevenPixelsDownStartsADrag",
            Then({Touch100(),
                  {At(100, 114, "move 100,100 | sleep 5 | Ldown | move 100,107"), Lift("Lup")}})},
        Sequence{"EightRightAndSixDownStaysUndecided",
                 Then({Touch100(),
                       {At(108, 106) /* (104, 103) */, At(108, 106) /* (108, 106) */,
                        Lift("move 100,100 | Ldown | move 104,103 | move 108,106 | Lup")}})},
        // Report 2 + 30 is not yet more than 30 reports after the press; report 33 is.
        Sequence{"HeldStillBecomesARightClickOnce", Then({Touch100(),
                                                          Times(30, At(101, 101)),
                                                          {At(101, 101, kRightClick100)},
                                                          Times(3, At(140, 140)),
                                                          {Lift()}})},
        // The hold rule measures the whole undecided phase, drift included.
        Sequence{"HoldRuleIgnoresDriftInsideTheBox", Then({Touch100(),
                                                           Times(15, At(106, 104)),
                                                           Times(15, At(100, 100)),
                                                           {At(100, 100, kRightClick100)}})},
        // After the right click it takes the lift and one more no-point report before a new
        // touch counts; a touch that starts after one of them is ignored whole.
        Sequence{"RightClickNeedsTwoNoPointReportsBeforeANewTouch",
                 Then({Touch100(),
                       Times(30, At(100, 100)),
                       {At(100, 100, kRightClick100), Lift()},
                       Times(4, At(200, 200)),
                       {Lift(), At(200, 200), At(200, 200, "awake | move 200,200")}})},
        // Two quick taps a few pixels apart: the second release adds a click at its press.
        Sequence{
            "DoubleTapGetsTheDoubleClickAid",
            Then({Touch100(),
                  {Lift("move 100,100 | Ldown | Lup"), Lift(), At(103, 100),
                   At(103, 100, "awake | move 103,100"),
                   Lift("move 103,100 | Ldown | Lup | move 103,100 | Ldown | sleep 5 | Lup")}})},
        // A drag ends with one left up and no retrace.
        Sequence{"DragThenLiftThenTap",
                 Then({Touch100(),
                       {At(120, 100, "move 100,100 | sleep 5 | Ldown | move 110,100"), Lift("Lup"),
                        At(300, 300), At(300, 300, "awake | move 300,300"),
                        Lift("move 300,300 | Ldown | Lup")}})}),
    [](const auto& info) { return std::string(info.param.name); });

// The hold rule counts reports modulo 2^32: a counter that wraps mid-touch does not keep the
// touch undecided for ever.
TEST_F(PointerTest, HoldRuleCountsAcrossTheClockWrap) {
    SelectModes(0, 1);
    reportClock.ReportCount = INT_MAX - 11;  // the first smoothed sample lands on INT_MAX - 9
    Play(Then({Touch100(), Times(30, At(100, 100)), {At(100, 100, kRightClick100)}}));
}

}  // namespace
}  // namespace padlink::test
