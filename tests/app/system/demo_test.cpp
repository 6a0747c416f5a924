// The demonstration: the narrator of scripts/ on known traces, and padlink --simulate with a pen
// script from a blank sensor to the end, told by the narrator.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "calibration/sense_window_upload.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace padlink::test {
namespace {

// Feeds driver traces to the awk narrator and checks what it tells. The first test compares
// complete narrations of short literal traces. The second runs padlink with its built-in simulated
// sensor, waits for it to end, and narrates the trace it wrote. Narrate is the shared path from
// trace text to narration, and the small line helpers then search that narration for order, counts
// and pixel positions.
const std::filesystem::path kNarrator =
    std::filesystem::path(PADLINK_SOURCE_DIR) / "scripts" / "narrate-trace.awk";

// What the narrator makes of `trace`.
std::string Narrate(const std::string& trace) {
    // Declared before the child process, so it is destroyed after it: the folder outlives the
    // program that reads and writes in it.
    TempDir dir;
    const std::string in = dir.Write("trace.txt", trace).string();
    const std::string out = (dir.Path() / "narration.txt").string();
    // Standard output and error go to separate files, so a complaint from awk shows up in the
    // failure message and not as a line of the narration.
    ChildProcess awk({"/usr/bin/awk", "-f", kNarrator.string(), in}, {}, out,
                     (dir.Path() / "err.txt").string());
    int code = -1;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns a string. After a failure the function still returns what was
    // written, and the caller's comparison shows it.
    EXPECT_TRUE(awk.WaitExit(10000, &code));
    EXPECT_EQ(code, 0) << ReadFileText((dir.Path() / "err.txt").string());
    return ReadFileText(out);
}

// Each trace is narrated by a fresh awk run, so screen size, target count and button state cannot
// carry over from one case to the next.
TEST(NarratorTest, TellsEachStepThatMattersAndPassesOverTheRest) {
    struct Case {
        const char* name;
        // Each driver line starts with its time in milliseconds and its kind. In these literals
        // \\n is a backslash and an n that belong to the driver's text, while \n ends the trace
        // line.
        const char* trace;
        // The whole narration, not a part of it: a line too many fails as much as a missing one.
        // Times are told in seconds with one decimal, so 807 becomes 0.8 s.
        const char* told;
    };
    // Some told values are computed. In the tap case, 32767 of 65535 across 1920 x 1080 gives
    // (960, 540). The drag counts the two moves after the press, not the one that came with it,
    // and is told at the release, 24921 ms or 24.9 s. A capture lasts from the green circle to the
    // black one: 10642 - 10565 = 77 ms, told as 0.1 s. "Of 4" comes from Ny=2 and Nx=2; the case
    // without that line says only "target 1".
    const Case cases[] = {
        {"stand-alone start and missing settings",
         "3 debug Kestrel: can't open data file!\n"
         "3 tone 300 800 on\n"
         "807 debug GlidexHID running stand alone!\n"
         "807 msgbox Orvane Driver\tCannot open HW.txt for scale reading. Using default values.\n",
         "   0.8 s  no companion program: the driver makes its own shared block (stand-alone)\n"
         "   0.8 s  message box \"Orvane Driver: Cannot open HW.txt for scale reading. Using "
         "default values.\"\n"},
        {"a blank Zeto sensor started",
         "1208 debug Connected!\n"
         "2108 debug Type=41  2\n"
         "2108 debug Type=41 Ver= 2 - 338/500  3/1\n"
         "2485 debug E4 read: 5a 50 44 4c\n"
         "3086 debug ->  1  0 c8\n"
         "3286 debug ->  2  0 20\n"
         "4700 debug DownCal=0, 6f 6f 6f 6f \\n\n"
         "4700 debug scrX=1920 scrY=1080, sideSpace=5 -2\\n\n"
         "4700 debug Calibration data channel seems incorrect. \\nPlease do Calibration or try "
         "to restart the program...\\n\n"
         "4700 stdout Calibration data channel seems incorrect. \\nPlease do Calibration or try "
         "to restart the program...\\n\n"
         "5203 debug System running ......\n",
         "   1.2 s  state 2, Connected: sensor found and opened\n"
         "   2.1 s  state 3, TypeChecked: sensor identified as type 41, version 2 (Zeto family)\n"
         "   2.5 s  E4 block read from the sensor (device code 5a)\n"
         "   4.7 s  state 4, Configured: camera set up (2 register writes)\n"
         "   4.7 s  stored calibration refused: the sensor is blank (its record is all 6f)\n"
         "   5.2 s  state 9, Running, uncalibrated: the pen cannot point until a calibration\n"},
        {"a Mira sensor with a good record",
         "900 debug Type=21 10\n"
         "3000 debug DownCal=1,  3  5  d 3c \\n\n"
         "3100 stdout Channel ok\\n\n"
         "3200 debug System running ......\n",
         "   0.9 s  state 3, TypeChecked: sensor identified as type 21, version 10 (Mira family)\n"
         "   3.0 s  state 4, Configured: nothing to set up in the camera\n"
         "   3.1 s  stored calibration accepted: mapping tables built, sensing window set\n"
         "   3.2 s  state 9, Running: pen strokes drive the pointer\n"},
        {"a record that is not blank but bad",
         "10 debug DownCal=0, 12 34 56 78 \\n\n"
         "20 debug Calibration data channel seems incorrect. \\nPlease do Calibration\\n\n",
         "   0.0 s  state 4, Configured: nothing to set up in the camera\n"
         "   0.0 s  stored calibration refused: the record (12 34 56 78 ...) is not valid\n"},
        {"a calibration run, target by target",
         "4401 debug Stop running\n"
         "4401 debug Calibrate a ------------------------\\n\n"
         "4405 debug CalcRefXY: Ny=2, Nx=2\n"
         "4405 debug scrX=1024 scrY=768, sideSpace=5 -2\\n\n"
         "4405 debug Start calibration  ------------ \n"
         "9000 debug Light present!, do Corvel_ES!\n"
         "10565 circle 51 38 green\n"
         "10642 circle 51 38 black\n"
         "11042 circle 972 38 green\n"
         "11196 circle 972 38 black\n"
         "18322 debug UpCal =1\n"
         "18761 debug SBD0 ------- \n"
         "22941 debug System running ......\n",
         "   4.4 s  state 5, Calibrating: calibration requested, 2 x 2 targets\n"
         "   4.4 s  calibration run: first a look for stray light with the whole window open\n"
         "   9.0 s  stray light in view: the sensor's light handling runs first\n"
         "  10.6 s  target 1 of 4 at (51, 38) ... captured (0.1 s)\n"
         "  11.0 s  target 2 of 4 at (972, 38) ... captured (0.2 s)\n"
         "  18.3 s  new calibration record stored in the sensor\n"
         "  18.8 s  mapping tables built; sending the sensing window\n"
         "  22.9 s  state 9, Running: calibrated, pen strokes now drive the pointer\n"},
        {"a record the sensor would not store", "100 debug UpCal =0\n",
         "   0.1 s  the sensor did not store the new record (it serves until the next start)\n"},
        {"a tap and a drag in screen pixels",
         "1 debug scrX=1920 scrY=1080, sideSpace=5 -2\\n\n"
         "23471 mouse 0x8001 32767 32767 0 0\n"
         "23471 mouse 0x0002 1 1 0 0\n"
         "23541 mouse 0x0004 1 1 0 0\n"
         "24130 mouse 0x8001 0 0 0 0\n"
         "24130 mouse 0x0002 1 1 0 0\n"
         "24141 mouse 0x8001 16384 16384 0 0\n"
         "24151 mouse 0x8001 65535 65535 0 0\n"
         "24921 mouse 0x0004 1 1 0 0\n"
         "25000 mouse 0x0008 1 1 0 0\n"
         "25005 mouse 0x0010 1 1 0 0\n",
         "  23.5 s  pointer: left button down at (960, 540)\n"
         "  23.5 s  pointer: left button up at (960, 540)\n"
         "  24.1 s  pointer: left button down at (0, 0)\n"
         "  24.9 s  pointer: dragged to (1920, 1080) in 2 moves\n"
         "  24.9 s  pointer: left button up at (1920, 1080)\n"
         "  25.0 s  pointer: right button down at (1920, 1080)\n"
         "  25.0 s  pointer: right button up at (1920, 1080)\n"},
        {"the end after the sensor went away",
         "400 debug Connected!\n"
         "25420 tone 300 300 on\n"
         "25529 debug USB write error!\n"
         "25720 debug GlidexHID Exit\n"
         "25720 exit 0\n",
         "   0.4 s  state 2, Connected: sensor found and opened\n"
         "  25.4 s  the driver shuts down: the sensor is gone, or it was told to stop\n"
         "  25.7 s  \"GlidexHID Exit\"\n"
         "  25.7 s  the driver ended, exit code 0\n"},
        {"no sensor at all",
         "400 debug vendorID=0, productID=0\n"
         "400 tone 300 300 on\n"
         "700 debug GlidexHID Exit\n",
         "   0.4 s  no sensor found\n"
         "   0.7 s  \"GlidexHID Exit\"\n"},
        {"the driver's own output mixed in, and a target never captured",
         "Calibration data channel seems incorrect. \n"
         "Please do Calibration or try to restart the program...\n"
         "5 circle 10 20 green\n"
         "6 debug Data reading error -- exit! \n",
         "   0.0 s  target 1 at (10, 20) ...\n"
         "   0.0 s  the sensor stopped answering: the driver ends\n"},
        {"a second padlink that ended at once", "",
         "padlink ended at once: is another padlink running? Only one runs at a time.\n"},
    };
    // A mismatch does not end the loop, so one run shows every case that differs, by its name.
    for (const Case& c : cases) EXPECT_EQ(Narrate(c.trace), c.told) << c.name;
}

// The narration's lines that contain `text`, in order.
std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        // A line counts once however often it contains the text, so the size of the result is a
        // number of lines.
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

// Where in the narration the first line containing `text` is; -1 when none does.
int IndexOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    // The order check below starts from -1 and asks for a greater index, so a text that is not
    // found fails there even as the first step.
    return -1;
}

// The pixel position "(x, y)" at the end of a pointer line.
bool PositionOf(const std::string& line, int* x, int* y) {
    // The last parenthesis is taken, since the position stands at the end: "left button down at
    // (960, 540)" is read from "(960, 540)".
    const size_t open = line.rfind('(');
    // The npos test must come first, or the pointer sum would leave the string. A result of 2
    // means both numbers were read; when it is false, x and y may not both be set.
    return open != std::string::npos && std::sscanf(line.c_str() + open, "(%d, %d)", x, y) == 2;
}

TEST(DemoSystemTest, BlankSensorCalibratedStrokesBecomePointerEventsAndTheEndComesByItself) {
    // The shared block's name belongs to the whole system, not to this test's folder, so leftovers
    // are dealt with before the driver starts.
    RemoveStaleShareBlock();
    // An empty settings folder: no HW.txt, no Product_Def.dat, no cam.dat, as on a fresh machine.
    TempDir dir;
    // The expectations below follow from this script: 3x3 gives nine targets, the tap and the drag
    // give two presses and two releases, and the final unplug is what makes the driver end. Change
    // them together.
    const std::string script = dir.Write("pen.txt",
                                         "calibrate 3x3 5\n"
                                         "lift 20\n"
                                         "tap 600 400 6\n"
                                         "lift 20\n"
                                         "drag 300 200 900 600 40\n"
                                         "lift 20\n"
                                         "unplug\n")
                                   .string();
    const std::string runtime = (dir.Path() / "run").string();
    std::filesystem::create_directory(runtime);
    const std::string trace = (dir.Path() / "trace.txt").string();
    ChildProcess padlink({BuildDir() + "/padlink", "--simulate=" + script, "--config-dir",
                          dir.Path().string(), "--trace", trace},
                         {"XDG_RUNTIME_DIR=" + runtime}, (dir.Path() / "out.txt").string(),
                         (dir.Path() / "err.txt").string());
    ASSERT_TRUE(padlink.Started());
    int code = -1;
    // Nothing signals the driver, so this wait also proves that it ends by itself. The trace is
    // read only after the exit, when its last lines are written.
    ASSERT_TRUE(padlink.WaitExit(120000, &code)) << ReadFileText(trace);
    EXPECT_EQ(code, 0);

    const std::string all = ReadFileText(trace);
    const std::vector<std::string> told = SplitLines(Narrate(all));
    // The story in its order.
    const char* steps[] = {
        "state 2, Connected",
        "state 3, TypeChecked: sensor identified as type 41, version 2 (Zeto family)",
        "state 4, Configured: camera set up",
        "stored calibration refused: the sensor is blank",
        "state 9, Running, uncalibrated",
        "state 5, Calibrating: calibration requested, 3 x 3 targets",
        "target 1 of 9 at",
        "target 9 of 9 at",
        "new calibration record stored in the sensor",
        "state 9, Running: calibrated",
        "pointer: left button down",
        "pointer: dragged to",
        "the driver shuts down",
        "\"GlidexHID Exit\"",
        "the driver ended, exit code 0",
    };
    // Index of the last step found. Each step must come on a later line than the one before, so
    // one line cannot serve for two steps.
    int last = -1;
    for (const char* step : steps) {
        const int at = IndexOf(told, step);
        EXPECT_GT(at, last) << step << "\n" << Narrate(all);
        if (at >= 0) last = at;
    }
    // One line for each target of the 3x3 grid; a target that was shown but not captured is told
    // without this word.
    EXPECT_EQ(LinesWith(told, "captured").size(), 9u);

    // The tap and the stroke land where the pen touched, within the calibration's error.
    const std::vector<std::string> downs = LinesWith(told, "pointer: left button down");
    const std::vector<std::string> ups = LinesWith(told, "pointer: left button up");
    // Exactly two presses: one for the tap, one for the drag. The sizes are asserted because the
    // lines are indexed below.
    ASSERT_EQ(downs.size(), 2u) << Narrate(all);
    ASSERT_EQ(ups.size(), 2u);
    // In the order of the ends below: tap down, tap up, drag start, drag end. The tap does not
    // move, so its position stands twice.
    const int expected[][2] = {{600, 400}, {600, 400}, {300, 200}, {900, 600}};
    const std::string ends[] = {downs[0], ups[0], downs[1], ups[1]};
    for (int i = 0; i < 4; ++i) {
        int x = 0, y = 0;
        // Stops the test when a position cannot be read, so that the zeros above are not compared
        // as if they were one.
        ASSERT_TRUE(PositionOf(ends[i], &x, &y)) << ends[i];
        // The tolerance holds for each axis by itself: for the drag's start, x may be 280 to 320
        // and y 180 to 220.
        EXPECT_NEAR(x, expected[i][0], 20) << ends[i];
        EXPECT_NEAR(y, expected[i][1], 20) << ends[i];
    }
}

}  // namespace
}  // namespace padlink::test
