// The choice of pointer mode per report, and the state each mode keeps across a change.
#include <ostream>

#include "pointer/pointer_script.h"

namespace padlink::test {
namespace {

// The same two points give a different answer in each mode.
struct Selection {
    int signK;
    int hold;
    const char* first;   // effects of At(100, 100) ...
    const char* second;  // ... and of the same point again
};

void PrintTo(const Selection& s, std::ostream* os) {
    *os << "SignKMode " << s.signK << ", HoldMode " << s.hold;
}

class PointerSelection : public PointerTest, public ::testing::WithParamInterface<Selection> {};

TEST_P(PointerSelection, PicksTheModeFromTheSharedBlock) {
    SelectModes(GetParam().signK, GetParam().hold);
    Play({At(100, 100, GetParam().first), At(100, 100, GetParam().second)});
}

INSTANTIATE_TEST_SUITE_P(Modes, PointerSelection,
                         ::testing::Values(Selection{0, 0, "", "move 100,100 | Ldown | awake"},
                                           Selection{0, 1, "", "awake | move 100,100"},
                                           Selection{1, 0, "awake", ""},
                                           Selection{1, 1, "awake", ""},  // the gesture mode wins
                                           Selection{-1, 7, "awake", ""}));

// A change takes effect at the next report; nothing is sent or reset on the way, and the
// default mode's contact goes on where it stopped.
TEST_F(PointerTest, SelectionIsReadOnEveryReportAndEachModeKeepsItsState) {
    Play({At(100, 100), At(100, 100, "move 100,100 | Ldown | awake")});
    SelectModes(0, 1);
    // The hold mode has no contact: the lift is its own, the default mode's button stays down.
    Play({Lift(), At(300, 300), At(300, 300, "awake | move 300,300")});
    SelectModes(0, 0);
    // Smoothed against the default mode's last raw point, (100, 100): a drag, not a new press.
    Play({At(110, 100, "move 105,100")});
    SelectModes(0, 1);
    Play({Lift("move 300,300 | Ldown | Lup")});
    SelectModes(0, 0);
    Play({Lift("Lup")});
}

// The gesture mode drives the default mode's own state: its idle lift releases a button that
// the default mode pressed.
TEST_F(PointerTest, GestureModeSharesTheDefaultModesButton) {
    Play({At(100, 100), At(100, 100, "move 100,100 | Ldown | awake")});
    SelectModes(1, 0);
    Play({Lift("Lup"), At(200, 200, "awake")});
    SelectModes(0, 0);
    // The gesture mode's held tap stays held; the default mode saw the lift and starts afresh.
    Play({At(300, 300), At(300, 300, "move 300,300 | Ldown | awake"), Lift("Lup")});
    SelectModes(1, 0);
    Play(Then({{At(200, 201)},
               Times(4, Lift()),
               {Lift("move 200,200 | Ldown | awake | Lup | debug Break in L0")}}));
}

}  // namespace
}  // namespace padlink::test
