// The lines about the sensor's monitor: what is worth saying when the monitors change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/monitor_tracker.h"

namespace padlink::test {
namespace {

// Builds one reading of the monitors by hand. `wantedFound` is not checked against `name`, so a
// case must pass a pair that fits the wanted name it gives.
MonitorLayout Layout(const char* name, ScreenRect monitor, bool wantedFound, int count = 2) {
    MonitorLayout layout;
    layout.placement.known = true;
    // The box around kLeft and kRight side by side: 1280 + 1024 = 2304 wide, and 1024 high, the
    // taller of the two. The cases expect it as "of a 2304x1024 desktop", so it must change
    // together with the two rectangles.
    layout.placement.desktop = {0, 0, 2304, 1024};
    layout.placement.monitor = monitor;
    layout.name = name;
    layout.wantedFound = wantedFound;
    // With a count of 1 the first case expects no line at all, while a first reading with 2
    // monitors expects the "Monitor:" line.
    layout.monitorCount = count;
    return layout;
}

// The two differ in size as well as place, so falling back from kRight to kLeft also leaves the
// calibrated size: 1024 x 768 becomes 1280 x 1024.
const ScreenRect kLeft{0, 0, 1280, 1024};
const ScreenRect kRight{1280, 0, 1024, 768};

// One change from `before` to `after`, with every line it must give, in order; an empty `texts`
// demands silence.
struct NoteCase {
    const char* name;
    MonitorLayout before, after;
    // Empty when no monitor was asked for by name; a missing one is then nothing to report.
    std::string wanted;
    // The size the calibration was made for, 0 and 0 when there is none yet. Shrinking to 800 x
    // 600 asks for a recalibration with 1024 and 768 here, but not with zeros.
    int usedW, usedH;
    std::vector<std::string> texts;  // "!" in front: for the person too
};

std::vector<std::string> Texts(const std::vector<MonitorNote>& notes) {
    std::vector<std::string> texts;
    // The parentheses are needed: + binds tighter than ?:, so without them a note for the person
    // would come out as a bare "!".
    for (const MonitorNote& note : notes) texts.push_back((note.forUser ? "!" : "") + note.text);
    return texts;
}

class MonitorNotesTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(MonitorNotesTest, SaysWhatChanged) {
    const NoteCase& c = GetParam();
    // Comparing whole lists makes an extra, missing or reordered note fail, as well as one with
    // the wrong `forUser`.
    EXPECT_EQ(Texts(MonitorNotes(c.before, c.after, c.wanted, c.usedW, c.usedH)), c.texts);
}

// Before the first reading: nothing known yet.
MonitorLayout Unknown() {
    // As `before` it marks a start: a wanted monitor that is absent "is not there", whereas one
    // found in the earlier reading "is gone".
    return MonitorLayout();
}

// Where several lines are due, the loss or return of the wanted monitor comes first, then the
// "Monitor:" line, then the call to recalibrate. That call depends on the calibrated size, not on
// the previous one: going from 800 x 600 back to 1024 x 768 expects none.
std::vector<NoteCase> Cases() {
    return {
        NoteCase{"OneMonitorAtStartIsNothingToSayAbout",
                 Unknown(),
                 Layout("screen", {0, 0, 1366, 768}, false, 1),
                 "",
                 0,
                 0,
                 {}},
        NoteCase{"ThePrimaryOfSeveralIsNamed",
                 Unknown(),
                 Layout("LEFT", kLeft, false),
                 "",
                 0,
                 0,
                 {"Monitor: LEFT 1280x1024+0+0 of a 2304x1024 desktop"}},
        NoteCase{"TheNamedMonitorIsFound",
                 Unknown(),
                 Layout("RIGHT", kRight, true),
                 "RIGHT",
                 0,
                 0,
                 {"Monitor: RIGHT 1024x768+1280+0 of a 2304x1024 desktop"}},
        NoteCase{"ANamedMonitorThatIsNotThereIsToldToThePerson",
                 Unknown(),
                 Layout("LEFT", kLeft, false),
                 "HDMI-9",
                 0,
                 0,
                 {"!the monitor HDMI-9 is not there; the pen points on the primary monitor LEFT "
                  "meanwhile",
                  "Monitor: LEFT 1280x1024+0+0 of a 2304x1024 desktop"}},
        NoteCase{"UnpluggedWhileRunning",
                 Layout("RIGHT", kRight, true),
                 Layout("LEFT", kLeft, false),
                 "RIGHT",
                 1024,
                 768,
                 {"!the monitor RIGHT is gone; the pen points on the primary monitor LEFT "
                  "meanwhile",
                  "Monitor: LEFT 1280x1024+0+0 of a 2304x1024 desktop",
                  "!the pen's monitor is now 1280 x 1024, the calibration was made for 1024 x "
                  "768: recalibrate (padlinkctl calibrate)"}},
        NoteCase{"PluggedBackIn",
                 Layout("LEFT", kLeft, false),
                 Layout("RIGHT", kRight, true),
                 "RIGHT",
                 1024,
                 768,
                 {"!the monitor RIGHT is back",
                  "Monitor: RIGHT 1024x768+1280+0 of a 2304x1024 desktop"}},
        NoteCase{"MovedButNotResizedNeedsNoCalibration",
                 Layout("RIGHT", kRight, true),
                 Layout("RIGHT", {0, 0, 1024, 768}, true),
                 "RIGHT",
                 1024,
                 768,
                 {"Monitor: RIGHT 1024x768+0+0 of a 2304x1024 desktop"}},
        NoteCase{"ResizedCallsForACalibration",
                 Layout("RIGHT", kRight, true),
                 Layout("RIGHT", {1280, 0, 800, 600}, true),
                 "RIGHT",
                 1024,
                 768,
                 {"Monitor: RIGHT 800x600+1280+0 of a 2304x1024 desktop",
                  "!the pen's monitor is now 800 x 600, the calibration was made for 1024 x 768: "
                  "recalibrate (padlinkctl calibrate)"}},
        NoteCase{"ResizedBeforeAnyCalibrationOnlyMoves",
                 Layout("RIGHT", kRight, true),
                 Layout("RIGHT", {1280, 0, 800, 600}, true),
                 "RIGHT",
                 0,
                 0,
                 {"Monitor: RIGHT 800x600+1280+0 of a 2304x1024 desktop"}},
        NoteCase{"ResizedBackToTheCalibratedSizeIsFine",
                 Layout("RIGHT", {1280, 0, 800, 600}, true),
                 Layout("RIGHT", kRight, true),
                 "RIGHT",
                 1024,
                 768,
                 {"Monitor: RIGHT 1024x768+1280+0 of a 2304x1024 desktop"}},
        NoteCase{"NothingChanged",
                 Layout("RIGHT", kRight, true),
                 Layout("RIGHT", kRight, true),
                 "RIGHT",
                 1024,
                 768,
                 {}},
    };
}

// The case names become part of the test names, so GoogleTest needs them unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Changes, MonitorNotesTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace padlink::test
