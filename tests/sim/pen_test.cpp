// The pen script language, the scripted pen and the calibration responder.
#include "sim/pen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/cal_responder.h"
#include "sim/demo_script.h"
#include "sim/simulated_sensor.h"
#include "sim_test_util.h"

namespace padlink::test {
namespace {

// Returns one state per Next() call, so index i in a test is frame i. A parse error fails the test
// through EXPECT_TRUE but does not stop it, since ASSERT_TRUE cannot be used in a function that
// returns a value. No host is set on the pen here.
std::vector<sim::PenState> Play(const std::string& text, int frames) {
    sim::PenScript script;
    std::string error;
    EXPECT_TRUE(sim::ParsePenScript(text, &script, &error)) << error;
    sim::Pen pen(script);
    std::vector<sim::PenState> states;
    for (int i = 0; i < frames; ++i) states.push_back(pen.Next());
    return states;
}

TEST(PenScriptTest, GoodScriptPlaysFrameByFrame) {
    // The script fills fifteen frames: touch 0 to 1, drag 2 to 5, wait 6, lift 7 to 8, tap 9 to
    // 14. The sixteenth frame shows what the pen does once the script is over. Comments, blank
    // lines and semicolons take no frames.
    const auto s = Play(
        "# a stroke\n"
        "touch 10 20 2\n"
        "drag 10 20 40 50 4   # three steps of 10\n"
        "wait 1; lift 2\n"
        "\n"
        "tap 5 6\n",
        16);
    // touch: 2 frames at (10, 20)
    EXPECT_TRUE(s[0].present && s[0].x == 10 && s[0].y == 20);
    EXPECT_TRUE(s[1].present);
    // drag: (10,20), (20,30), (30,40), (40,50)
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(s[2 + i].present);
        // The drag's frame count includes both end points, so 4 frames make 3 steps: (40 - 10) / 3
        // = 10 pixels each.
        EXPECT_DOUBLE_EQ(s[2 + i].x, 10 + 10 * i);
        EXPECT_DOUBLE_EQ(s[2 + i].y, 20 + 10 * i);
    }
    // wait keeps the pen where it was
    EXPECT_TRUE(s[6].present && s[6].x == 40);
    EXPECT_FALSE(s[7].present);
    EXPECT_FALSE(s[8].present);
    // tap: 3 on, 3 off
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s[9 + i].present && s[9 + i].x == 5);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s[12 + i].present);
    // after the script: away
    EXPECT_FALSE(s[15].present);
}

TEST(PenScriptTest, HoldTremblesWithinAPixelAndRepeatStartsAgain) {
    const auto s = Play("hold 100 100 3; lift 1; repeat", 8);
    // Hold takes frames 0 to 2 and lift frame 3; repeat uses no frame of its own, so the second
    // round holds in frames 4 to 6 and lifts in frame 7.
    for (int i : {0, 1, 2, 4, 5, 6}) {
        EXPECT_TRUE(s[i].present);
        EXPECT_LE(std::fabs(s[i].x - 100), 1.0);
        EXPECT_LE(std::fabs(s[i].y - 100), 1.0);
    }
    EXPECT_FALSE(s[3].present);
    EXPECT_FALSE(s[7].present);
}

TEST(PenScriptTest, BadScriptsNameTheLineAndTheFault) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"touch 1 2 3\nswipe 1 2", "line 2: unknown command 'swipe'"},
        {"drag 1 2 3 4", "line 1: drag needs X1 Y1 X2 Y2 FRAMES"},
        {"touch 1 2", "line 1: touch needs X Y FRAMES"},
        {"\n\ntouch 1 x 3", "line 3: 'x' is not a number"},
        {"lift 0", "line 1: '0' is not a frame count from 1 to 10000000"},
        {"wait -4", "line 1: '-4' is not a frame count from 1 to 10000000"},
        {"tap 1 2 3 4", "line 1: tap needs X Y [FRAMES]"},
        {"lift 2.5", "line 1: '2.5' is not a frame count from 1 to 10000000"},
        {"touch nan 1 1", "line 1: 'nan' is not a number"},
        {"lift 1; repeat; lift 1", "line 1: nothing may follow repeat"},
        {"repeat", "line 1: repeat needs commands before it"},
        {"repeat now", "line 1: repeat takes nothing after it"},
        {"calibrate", "line 1: calibrate needs COLSxROWS [SIDESPACE]"},
        {"calibrate 4x3 5 1", "line 1: calibrate needs COLSxROWS [SIDESPACE]"},
        {"calibrate 9x3", "line 1: '9x3' is not a grid of 2 to 8 columns by 2 to 8 rows"},
        {"calibrate 4x1", "line 1: '4x1' is not a grid of 2 to 8 columns by 2 to 8 rows"},
        {"calibrate 4by3", "line 1: '4by3' is not a grid of 2 to 8 columns by 2 to 8 rows"},
        {"calibrate 4x3x", "line 1: '4x3x' is not a grid of 2 to 8 columns by 2 to 8 rows"},
        {"calibrate 4x3 0", "line 1: '0' is not a margin divisor from 1 to 50"},
        {"unplug; lift 1", "line 1: nothing may follow unplug"},
        {"lift 1\nunplug\nrepeat", "line 3: nothing may follow unplug"},
        {"unplug now", "line 1: unplug takes nothing after it"},
    };
    for (const Case& c : cases) {
        sim::PenScript script;
        std::string error;
        EXPECT_FALSE(sim::ParsePenScript(c.script, &script, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

// Plays the companion and the cable for a pen: records what the script asks for.
class FakeHost : public sim::PenHost {
  public:
    // Set by hand in the test to play the driver starting up and coming back after calibration.
    bool running = false;
    int requests = 0;
    int cols = 0, rows = 0, sideSpace = 0;
    int unplugs = 0;

    bool DriverRunning() override { return running; }
    // Called from inside Pen::Next(). Clearing running here matters: if it stayed true, the pen's
    // next frame would already see a running driver and could not be tested waiting for its
    // return.
    void RequestCalibration(int c, int r, int s) override {
        ++requests, cols = c, rows = r, sideSpace = s;
        running = false;  // the driver takes the request and calibrates
    }
    void Unplug() override { ++unplugs; }
};

TEST(PenScriptTest, CalibrateAsksOnceTheDriverRunsThenWaitsUntilItRunsAgain) {
    sim::PenScript script;
    std::string error;
    // The capital X in 5X4 is deliberate input: the grid separator is accepted in either case. The
    // 6 is the optional side space, which must reach the host unchanged.
    ASSERT_TRUE(
        sim::ParsePenScript("touch 1 2 1\ncalibrate 5X4 6; touch 7 8 1\nunplug", &script, &error))
        << error;
    // The pen is given a pointer to the host, so the host is declared first and thereby destroyed
    // last.
    FakeHost host;
    sim::Pen pen(script);
    pen.SetHost(&host);
    EXPECT_TRUE(pen.Next().present);
    // The driver is still starting: no request, the pen stays away.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pen.Next().present);
    EXPECT_EQ(host.requests, 0);
    host.running = true;
    // The request goes out in the very frame that first finds the driver running, and the pen is
    // away in that frame too.
    EXPECT_FALSE(pen.Next().present);
    EXPECT_EQ(host.requests, 1);
    EXPECT_EQ(host.cols, 5);
    EXPECT_EQ(host.rows, 4);
    EXPECT_EQ(host.sideSpace, 6);
    // Calibrating: the pen waits, away, and asks nothing more.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pen.Next().present);
    EXPECT_EQ(host.requests, 1);
    host.running = true;
    EXPECT_FALSE(pen.Next().present);  // the step's last frame
    // Each Next() consumes a frame, so the state is kept in a variable to check three fields of
    // the same frame.
    const sim::PenState after = pen.Next();
    EXPECT_TRUE(after.present && after.x == 7 && after.y == 8);
    // The unplug belongs to its own step: the count is still 0 after the last touch frame and
    // becomes 1 with the next call.
    EXPECT_EQ(host.unplugs, 0);
    EXPECT_FALSE(pen.Next().present);
    EXPECT_EQ(host.unplugs, 1);
    EXPECT_TRUE(pen.Done());
    EXPECT_EQ(host.requests, 1);
}

// Play() sets no host, so there is no driver to wait for: calibrate takes frame 0, the touch frame
// 1 and unplug frame 2, each without blocking the script.
TEST(PenScriptTest, WithoutAHostCalibrateAndUnplugPassAtOnce) {
    const auto s = Play("calibrate 4x3; touch 1 1 1; unplug", 4);
    EXPECT_FALSE(s[0].present);
    EXPECT_TRUE(s[1].present);
    EXPECT_FALSE(s[2].present);
    EXPECT_FALSE(s[3].present);
}

TEST(PenScriptTest, DemoScriptCalibratesFirstStaysOnTheScreenAndUnplugsLast) {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{3840, 2160}}) {
        sim::PenScript script;
        std::string error;
        ASSERT_TRUE(sim::ParsePenScript(sim::DemoPenScript(w, h), &script, &error)) << error;
        // Stops the test before front() and back() could be called on an empty list; three steps
        // leave room for at least one between calibrate and unplug.
        ASSERT_GE(script.steps.size(), 3u);
        EXPECT_EQ(script.steps.front().kind, sim::PenStep::Calibrate);
        EXPECT_EQ(script.steps.back().kind, sim::PenStep::Unplug);
        for (const sim::PenStep& step : script.steps) {
            if (step.kind != sim::PenStep::Tap && step.kind != sim::PenStep::Drag) continue;
            const bool drag = step.kind == sim::PenStep::Drag;
            // A tap has only a start point, so for it the start is listed twice instead of reading
            // x2 and y2. The bounds are strict: a point on the screen's edge fails.
            for (double x : {step.x1, drag ? step.x2 : step.x1}) EXPECT_TRUE(x > 0 && x < w) << x;
            for (double y : {step.y1, drag ? step.y2 : step.y1}) EXPECT_TRUE(y > 0 && y < h) << y;
        }
    }
}

TEST(CalGridTest, TargetsFollowTheDriversReferenceGrid) {
    // The grid is columns, rows, side space. The expected numbers follow from a margin of 1920 /
    // (4 * 5) = 96 and a spacing of (1920 - 2 * 96) / 3 = 576; downwards, 1080 / (3 * 5) = 72 and
    // (1080 - 2 * 72) / 2 = 468. Targets run row by row, hence i % 4 and i / 4.
    const auto t = sim::GridTargets({4, 3, 5}, 1920, 1080);
    ASSERT_EQ(t.size(), 12u);
    const double xs[] = {96, 672, 1248, 1824};
    const double ys[] = {72, 540, 1008};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(t[i].x, xs[i % 4]);
        EXPECT_EQ(t[i].y, ys[i / 4]);
    }
    // A width that does not divide evenly: the margin is 1366 / 20 = 68.3, and the last column
    // lies at 1366 - 68 = 1298. A spacing cut down to 307 before multiplying would give 68 + 4 *
    // 307 = 1296.
    EXPECT_EQ(sim::GridTargets({5, 3, 4}, 1366, 768)[4].x, 1298);
}

TEST(CalGridTest, GridIsLearnedOnlyFromAValidRecord) {
    sim::CalRecordBytes record;
    record.fill(0x6F);
    sim::CalGrid grid;
    EXPECT_FALSE(sim::GridOfRecord(record, &grid));
    // Byte 0 holds the rows and byte 1 the side space. The other bytes keep the fill value, so
    // these three alone turn a refused record into an accepted one.
    record[0] = 3;
    record[1] = 6;
    record[2] = 23;  // 7 columns
    ASSERT_TRUE(sim::GridOfRecord(record, &grid));
    EXPECT_EQ(grid.cols, 7);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.sideSpace, 6);
}

TEST(CalResponderTest, ToldTargetIsTouchedAfterALiftThenLeftAlone) {
    sim::CalResponder responder(1920, 1080);
    sim::PenState state;
    // NextFrame() returning false means the responder has no frame to give; true with present
    // false means it holds the pen away. The tests check the two separately.
    EXPECT_FALSE(responder.NextFrame(&state));
    responder.ShowTarget(672, 540);
    const sim::ResponderTiming timing;
    for (int i = 0; i < timing.liftFrames; ++i) {
        ASSERT_TRUE(responder.NextFrame(&state));
        EXPECT_FALSE(state.present);
    }
    for (int i = 0; i < timing.touchFrames; ++i) {
        ASSERT_TRUE(responder.NextFrame(&state));
        EXPECT_TRUE(state.present);
        EXPECT_LE(std::fabs(state.x - 672), timing.jitterPx);
        EXPECT_LE(std::fabs(state.y - 540), timing.jitterPx);
    }
    EXPECT_FALSE(responder.NextFrame(&state));
}

// Repeated taps: the pen lifts and touches the told target again and again, whenever the driver
// comes to look, until the next target is told or the targets are over.
TEST(CalResponderTest, RepeatedTargetIsTappedUntilTheTargetsAreOver) {
    // One cycle is 2 + 3 = 5 frames, so 12 frames show two full cycles and the lift of a third.
    sim::ResponderTiming timing;
    timing.liftFrames = 2;
    timing.touchFrames = 3;
    timing.repeatTold = true;
    sim::CalResponder responder(1920, 1080, timing);
    responder.ShowTarget(672, 540);
    std::string seen;
    sim::PenState state;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(responder.NextFrame(&state));
        seen += state.present ? 'T' : '-';
    }
    EXPECT_EQ(seen, "--TTT--TTT--");
    // The next frame of the old cycle would have been a touch. That the pen is away instead shows
    // that a new target starts with its own lift, already at the new position.
    responder.ShowTarget(96, 72);
    ASSERT_TRUE(responder.NextFrame(&state));
    EXPECT_FALSE(state.present);
    EXPECT_EQ(state.x, 96);
    responder.EndTargets();
    EXPECT_FALSE(responder.NextFrame(&state));
}

// The driver's calibration run as the sensor sees it, in virtual time: the light check's
// commands, then per target a tone, a reset of the reply stream, a wait for a clear view and
// three valid samples in a row read with 77 ms polls, and the closing tone.
class CalibrationRunTest : public ::testing::Test {
  protected:
    // Moves virtual time one millisecond at a time. Every wait in the fixture goes through here,
    // which keeps now_ and the sensor's clock together.
    void Advance(uint64_t ms) {
        for (uint64_t end = now_ + ms; now_ < end;) sensor_->AdvanceTo(++now_);
    }
    // The driver's send timer: a command reaches the sensor within 15 ms.
    void Command(const std::vector<uint8_t>& bytes) {
        Advance(15);
        SendCommand(*sensor_, bytes);
    }
    uint8_t NextByte() {
        // Polls only when the buffered bytes are used up, and keeps polling until some arrive, so
        // the sensor must be running when this is called.
        while (stream_.empty()) {
            Advance(77);
            for (uint8_t b : TakeReplyBytes(*sensor_)) stream_.push_back(b);
        }
        const uint8_t b = stream_.front();
        stream_.erase(stream_.begin());
        return b;
    }
    // One sample: true with (u, v) for a valid first light.
    bool Sample(double* u, double* v) {
        // Skips bytes until a marker: 0xFF is a sample without light, 0xFE starts ten payload
        // bytes. Those are read without looking for markers, so an 0xFF among them does not end
        // the sample. A position out of range also returns false, though u and v are then already
        // overwritten.
        for (;;) {
            const uint8_t b = NextByte();
            if (b == 0xFF) return false;
            if (b != 0xFE) continue;
            uint8_t p[10];
            for (uint8_t& x : p) x = NextByte();
            const DecodedPayload d = DecodePayload(p);
            *u = d.first.u;
            *v = d.first.v;
            return *u > 10 && *u < 2400 && *v > 10 && *v < 2000;
        }
    }
    void Reset() {
        // The reports are taken only to be thrown away. Both the sensor's queue and the local
        // buffer must be emptied, or samples of the previous target would count for the next.
        TakeReports(*sensor_);
        stream_.clear();
    }

    std::unique_ptr<sim::SimulatedSensor> sensor_;
    std::vector<uint8_t> stream_;
    uint64_t now_ = 0;
};

TEST_F(CalibrationRunTest, UntoldResponderTapsEveryTargetInStep) {
    sim::SimOptions options;
    options.firmware.runAtPowerUp = false;
    sensor_ = std::make_unique<sim::SimulatedSensor>(options);
    sensor_->AdvanceTo(0);
    // Light check: open window, raise, run, hold, restore.
    Command({'g'});
    Command(OpenWindowBlock(250));
    Command({'c', 0x09, 0x00, 0xE0});
    Command({'r'});
    Advance(500);
    Command({'p'});
    Command({'c', 0x09, 0x00, 0xD0});
    Advance(200);
    Command({'r'});  // the run's own
    const auto targets = sim::GridTargets({4, 3, 5}, 1920, 1080);
    for (const sim::PenState& target : targets) {
        Advance(200);  // 800 Hz tone
        Reset();
        double u = 0, v = 0;
        // Runs until a sample without a valid light, which means the pen has left the previous
        // target.
        while (Sample(&u, &v)) {
        }
        double su = 0, sv = 0;
        for (int k = 0; k < 3;) {
            if (Sample(&u, &v)) {
                su += u, sv += v, ++k;
            } else {
                // An invalid sample discards the sums as well as the count, so the average below
                // covers three consecutive samples only.
                k = 0, su = 0, sv = 0;
            }
        }
        double eu, ev;
        sim::Camera().ToSensor(target.x, target.y, &eu, &ev);
        EXPECT_NEAR(su / 3, eu, 1.0) << target.x << "," << target.y;
        EXPECT_NEAR(sv / 3, ev, 1.0) << target.x << "," << target.y;
        Advance(200);  // 500 Hz tone
    }
    Command({'p'});
}

}  // namespace
}  // namespace padlink::test
