// The triple-tap gesture mode replayed from report tables: the gesture, each break, the cooldown.
#include "pointer/pointer_script.h"

namespace padlink::test {
namespace {

class SignKPointerTable : public PointerTest, public ::testing::WithParamInterface<Sequence> {
  protected:
    void SetUp() override {
        PointerTest::SetUp();
        SelectModes(1, 0);
    }
};

TEST_P(SignKPointerTable, SendsExactlyTheseEffects) {
    Play(GetParam().reports);
}

// A touch of `count` points at (x, y); a touch that opens the gesture keeps the system awake.
std::vector<Report> Touch(int count, double x, double y, std::string first = "") {
    std::vector<Report> touch = Times(count, At(x, y));
    touch[0].effects = std::move(first);
    return touch;
}

// The first tap at (100, 100) and (101, 100), lifted for two reports.
std::vector<Report> FirstTap() {
    return {At(100, 100, "awake"), At(101, 100), Lift(), Lift()};
}
// The second tap at (200, 200) and (201, 200), lifted for two reports.
std::vector<Report> SecondTap() {
    return {At(200, 200), At(201, 200), Lift(), Lift()};
}

const char* const kGesture = "debug SignK detected | move 100,100 | Rdown | sleep 5 | Rup";

INSTANTIATE_TEST_SUITE_P(
    Sequences, SignKPointerTable,
    ::testing::Values(
        // The click goes to the first tap's first point, unsmoothed; no left button at all.
        Sequence{"TripleTapIsARightClick",
                 Then({FirstTap(), SecondTap(), {At(201, 201), At(202, 201), Lift(kGesture)}})},
        // The 21 reports after the click are swallowed, points or not; the 22nd is live.
        Sequence{"CooldownSwallowsTwentyOneReports",
                 Then({FirstTap(),
                       SecondTap(),
                       {At(201, 201), At(202, 201), Lift(kGesture)},
                       Times(11, Lift()),
                       Times(10, At(300, 300)),
                       {At(300, 300, "awake")}})},
        // Touches of 4 points, lifts of 4 reports, a second tap of exactly 8 x 6 pixels.
        Sequence{"LongestTapsAndLiftsStillMakeTheGesture",
                 Then({Touch(4, 100, 100, "awake"),
                       Times(4, Lift()),
                       {At(200, 200), At(208, 206), At(204, 203), At(200, 200)},
                       Times(4, Lift()),
                       Touch(4, 204, 203),
                       {Lift(kGesture)}})},
        Sequence{"SingleTapThenLongLiftBreaksInL0",
                 Then({{At(100, 100, "awake"), At(102, 100)},
                       Times(4, Lift()),
                       {Lift("move 101,100 | Ldown | awake | Lup | debug Break in L0"), Lift(),
                        At(300, 300, "awake")}})},
        // A single point only seeds the smoothing of the replay: no button event.
        Sequence{"SinglePointTapThenLongLiftBreaksInL0WithoutAClick",
                 Then({{At(100, 100, "awake")}, Times(4, Lift()), {Lift("debug Break in L0")}})},
        // Both replayed presses share one press time, so the aid adds its click to the second.
        Sequence{"DoubleTapThenLongLiftBreaksInL1",
                 Then({Touch(2, 100, 100, "awake"),
                       {Lift()},
                       Touch(2, 103, 100),
                       Times(4, Lift()),
                       {Lift("move 100,100 | Ldown | awake | Lup | move 103,100 | Ldown | awake | "
                             "Lup | move 103,100 | Ldown | sleep 5 | Lup | debug Break in L1")}})},
        // The fifth point presses through the replay, without a debug line; then a live drag.
        Sequence{"FivePointTouchBecomesAPressAndDrags",
                 Then({Touch(4, 100, 100, "awake"),
                       {At(100, 100, "move 100,100 | Ldown | awake"), At(104, 100),
                        At(104, 100, "move 104,100"), Lift("Lup"), At(300, 300, "awake")}})},
        Sequence{
            "FirstTouchWiderThanEightPixelsPresses",
            {At(100, 100, "awake"), At(109, 100, "move 104,100 | Ldown | awake"), Lift("Lup")}},
        Sequence{
            "FirstTouchTallerThanSixPixelsPresses",
            {At(100, 100, "awake"), At(100, 107, "move 100,103 | Ldown | awake"), Lift("Lup")}},
        Sequence{"SecondTouchTallerThanSixPixelsBreaksInH1",
                 Then({Touch(2, 100, 100, "awake"),
                       {Lift(), At(200, 200),
                        At(200, 207,
                           "move 100,100 | Ldown | awake | Lup | move 200,203 | Ldown | awake | "
                           "debug Break in H1"),
                        At(200, 207, "move 200,207"), Lift("Lup"), At(300, 300, "awake")}})},
        // The third tap goes on in the box of the second: 200 to 212 is too wide.
        Sequence{"ThirdTouchWideningTheSecondsBoxBreaksInH2",
                 Then({Touch(2, 100, 100, "awake"),
                       {Lift()},
                       Touch(2, 200, 200),
                       {Lift()},
                       {At(208, 200),
                        At(212, 200,
                           "move 100,100 | Ldown | awake | Lup | move 200,200 | Ldown | awake | "
                           "Lup | move 210,200 | Ldown | awake | debug Break in H2"),
                        At(216, 200, "move 214,200"), Lift("Lup")}})},
        // The third tap's first point counts too: a single point far from the second tap
        // breaks the gesture, and the first two taps become the clicks they were.
        Sequence{"OnePointThirdTapFarAwayBreaksInH2",
                 Then({Touch(2, 100, 100, "awake"),
                       {Lift()},
                       Touch(2, 200, 200),
                       {Lift()},
                       {At(500, 400,
                           "move 100,100 | Ldown | awake | Lup | move 200,200 | Ldown | awake | "
                           "Lup | debug Break in H2"),
                        Lift(), At(300, 300, "awake")}})},
        // A third touch that starts far away breaks at once, even though its later points come
        // back into the second tap's box; they press and drag live from there.
        Sequence{"ThirdTouchStartingFarAwayAndComingBackBreaksInH2",
                 Then({Touch(2, 100, 100, "awake"),
                       {Lift()},
                       Touch(2, 200, 200),
                       {Lift()},
                       {At(500, 400,
                           "move 100,100 | Ldown | awake | Lup | move 200,200 | Ldown | awake | "
                           "Lup | debug Break in H2"),
                        At(200, 200, "move 350,300 | Ldown | awake"), At(201, 200, "move 200,200"),
                        Lift("Lup")}})},
        Sequence{"FivePointThirdTouchBreaksInH2",
                 Then({Touch(2, 100, 100, "awake"),
                       {Lift()},
                       Touch(2, 200, 200),
                       {Lift()},
                       Touch(4, 200, 200),
                       {At(200, 200,
                           "move 100,100 | Ldown | awake | Lup | move 200,200 | Ldown | awake | "
                           "Lup | move 200,200 | Ldown | awake | debug Break in H2"),
                        Lift("Lup")}})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace padlink::test
