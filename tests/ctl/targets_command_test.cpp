// padlinkctl targets: the calibration window answering a whole run, as text and on a display.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "companion/companion_socket.h"
#include "ctl/ctl_commands.h"
#include "ctl/target_progress.h"
#include "ctl_fixture.h"
#include "screen_reader.h"
#include "support/xvfb_server.h"

namespace padlink::test {
namespace {

using std::chrono::milliseconds;

// The driver's side of one run: connects once the window is served, sends and checks answers.
class RunSender {
  public:
    // The command starts on another thread, so its socket may not exist yet. Up to 250 tries with
    // 20 ms between them allow about 5 seconds; after that fd_ is still negative and Connected
    // returns false.
    explicit RunSender(const std::string& path) {
        for (int i = 0; i < 250 && fd_ < 0; ++i) {
            fd_ = ConnectCalWindow(path);
            if (fd_ < 0) std::this_thread::sleep_for(milliseconds(20));
        }
    }
    ~RunSender() { Leave(); }
    bool Connected() const { return fd_ >= 0; }
    // True only when the window has answered, so after a successful Send the test can rely on the
    // command having dealt with the message.
    bool Send(int wParam, int lParam) {
        return SendCalWire(fd_, {kCalMessage, wParam, lParam}, 5000) == CalSendResult::Answered;
    }
    void Leave() {
        CloseCalSocket(fd_);
        // The destructor calls Leave again, even after an explicit one. With fd_ at -1 that second
        // call cannot close a descriptor number that has been given out anew.
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

// The targets of a 4 x 3 grid with side space 5 on a 1024 x 768 screen, row by row.
const int kColsX[4] = {51, 358, 665, 973};
// The margin is 51 on both axes: 5 percent of 1024 is 51.2, cut to 51, which puts the last column
// at 973 and the last row at 717. Between them the columns step by 922 / 3 = 307.33, so 358.33 and
// 665.67 are cut to 358 and 665; the middle row is halfway, at 384.
const int kRowsY[3] = {51, 384, 717};

// Plays the driver against TargetsCommand. The command blocks while it serves the window, so
// StartTargets runs it on a thread of its own and the test thread sends the messages through a
// RunSender. The block is filled in before that thread starts, and its 4 x 3 grid is where the
// total of 12 targets comes from.
class TargetsTest : public CtlTest {
  protected:
    void SetUp() override {
        CtlTest::SetUp();
        Block().DriverState = Calibrating;
        Block().refNx = 4;
        Block().refNy = 3;
        Block().sideSpace = 5;
    }

    // The arguments are captured by value because the thread outlives this call. Set ctx_ before
    // calling, since the command reads it on the new thread. Each start needs a FinishTargets:
    // destroying a std::thread that is still joinable terminates the process.
    void StartTargets(CtlArgList args) {
        thread_ = std::thread([this, args] { code_ = TargetsCommand(Ctx(), args); });
    }
    // The join comes before the read, so code_ is the command's final result and no other thread
    // still writes it or the output.
    int FinishTargets() {
        thread_.join();
        return code_;
    }

    std::thread thread_;
    int code_ = -1;
};

TEST_F(TargetsTest, AnswersAWholeRunAndPrintsEachMessage) {
    StartTargets({"--no-window"});
    RunSender driver(ctx_.calWindowPath);
    ASSERT_TRUE(driver.Connected());
    // Each printed line starts with the message as it came, its number, wParam and lParam,
    // followed by its meaning. Here 3034 is kCalMessage and 4 is kCalStart.
    std::string expected = "serving SCWCAL_WINDOW at " + ctx_.calWindowPath + "\n" +
                           "3034 4 0  calibration starts (12 targets)\n";
    EXPECT_TRUE(driver.Send(kCalStart, 0));
    int n = 0;
    // Rows are the outer loop because targets are counted left to right and then down: number 4 is
    // 973,51 and number 5 is 51,384.
    for (int y : kRowsY) {
        for (int x : kColsX) {
            EXPECT_TRUE(driver.Send(x, y));
            ++n;
            expected += "3034 " + std::to_string(x) + " " + std::to_string(y) + "  target " +
                        std::to_string(n) + " of 12 at " + std::to_string(x) + "," +
                        std::to_string(y) + "\n";
        }
    }
    EXPECT_TRUE(driver.Send(kCalTargetsDone, 0));
    EXPECT_TRUE(driver.Send(kCalStored, 0));
    expected += "3034 7 0  all 12 targets captured\n3034 5 0  calibration handed to the sensor\n";
    // Without --repeat the stored message ends the command by itself, even though the driver is
    // still connected.
    EXPECT_EQ(FinishTargets(), kExitOk);
    EXPECT_EQ(Out(), expected);
    EXPECT_NE(access(ctx_.calWindowPath.c_str(), F_OK), 0);  // the socket went with the window
}

TEST_F(TargetsTest, ADriverThatLeavesDuringTheRunEndsItWithAFailure) {
    StartTargets({"--no-window"});
    RunSender driver(ctx_.calWindowPath);
    ASSERT_TRUE(driver.Connected());
    EXPECT_TRUE(driver.Send(kCalStart, 0));
    EXPECT_TRUE(driver.Send(51, 51));
    // The run has started and shown a target but no kCalStored has come, so the closed connection
    // counts as a failure and not as the end of a run.
    driver.Leave();
    EXPECT_EQ(FinishTargets(), kExitNotRunning);
    EXPECT_NE(Err().find("the driver left before the calibration ended"), std::string::npos);
}

TEST_F(TargetsTest, WithRepeatServesRunAfterRunUntilCtrlC) {
    StartTargets({"--no-window", "--repeat"});
    for (int run = 0; run < 2; ++run) {
        // The sender goes out of scope at the end of each pass and closes its connection. The
        // second pass can connect only if the command has gone back to serving.
        RunSender driver(ctx_.calWindowPath);
        ASSERT_TRUE(driver.Connected());
        EXPECT_TRUE(driver.Send(kCalStart, 0));
        EXPECT_TRUE(driver.Send(51, 51));
        EXPECT_TRUE(driver.Send(kCalTargetsDone, 0));
        EXPECT_TRUE(driver.Send(kCalStored, 0));
    }
    // With --repeat the command does not end on its own, so the stop flag must be set before
    // joining. After completed runs this is a success, unlike a stop before any run.
    stop_ = true;
    EXPECT_EQ(FinishTargets(), kExitOk);
    size_t starts = 0;
    // Going on from at + 1 steps past the match just found, so each start is counted once.
    for (size_t at = Out().find("calibration starts"); at != std::string::npos;
         at = Out().find("calibration starts", at + 1)) {
        ++starts;
    }
    EXPECT_EQ(starts, 2u);
}

TEST_F(TargetsTest, WithoutADisplayPrintsOnly) {
    ctx_.display = ":65000";  // no such display
    // Without --no-window the command tries the display, fails, and must still serve the socket
    // and answer the messages.
    StartTargets({});
    RunSender driver(ctx_.calWindowPath);
    ASSERT_TRUE(driver.Connected());
    EXPECT_TRUE(driver.Send(kCalStart, 0));
    // A start followed directly by stored is enough for success; no target has to come in between.
    EXPECT_TRUE(driver.Send(kCalStored, 0));
    EXPECT_EQ(FinishTargets(), kExitOk);
    EXPECT_NE(Err().find("no X display"), std::string::npos);
}

TEST_F(TargetsTest, OnlyOneWindowIsServed) {
    CalWindowServer other;
    ASSERT_EQ(other.Listen(ctx_.calWindowPath), CalWindowServer::ListenResult::Ok);
    // The test already listens on the path, so the command returns at once and can run on this
    // thread.
    EXPECT_EQ(TargetsCommand(Ctx(), {"--no-window"}), kExitWindowBusy);
    EXPECT_NE(Err().find("already served"), std::string::npos);
}

TEST_F(TargetsTest, CtrlCBeforeAnyRun) {
    // The flag is set before the command starts, so it gives up without waiting for a driver and
    // needs no thread.
    stop_ = true;
    EXPECT_EQ(TargetsCommand(Ctx(), {"--no-window"}), kExitGaveUp);
}

struct CountCase {
    int number;
    int total;
    const char* text;
};

class TargetCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(TargetCountTest, Reads) {
    EXPECT_EQ(TargetCountText(GetParam().number, GetParam().total), GetParam().text);
}

// The total is shown only when the number fits within it. Of 12 targets, 12 still reads "target 12
// of 12", but 13 reads just "target 13", and a total of 0 is left out too.
INSTANTIATE_TEST_SUITE_P(Counts, TargetCountTest,
                         ::testing::Values(CountCase{3, 12, "target 3 of 12"},
                                           CountCase{12, 12, "target 12 of 12"},
                                           CountCase{1, 49, "target 1 of 49"},
                                           CountCase{3, 0, "target 3"},
                                           CountCase{13, 12, "target 13"}));

TEST(TargetProgressTest, FollowsTheRunThroughItsMessages) {
    TargetProgress p;
    p.Begin(12);
    EXPECT_EQ(p.Take({kCalMessage, kCalStart, 0}), CalEvent::Start);
    EXPECT_EQ(p.HeadLine(), "calibration starts");
    EXPECT_EQ(p.Total(), 12);
    EXPECT_EQ(p.Take({kCalMessage, 51, 51}), CalEvent::Target);
    EXPECT_EQ(p.Take({kCalMessage, 358, 51}), CalEvent::Target);
    EXPECT_EQ(p.Take({kCalMessage, 665, 51}), CalEvent::Target);
    EXPECT_EQ(p.HeadLine(), "target 3 of 12");
    ASSERT_EQ(p.CapturedCount(), 2);  // a target counts as captured once the next one shows
    // Captured counts from 0, so index 1 is the second target, at x 358.
    EXPECT_EQ(p.Captured(1).x, 358);
    EXPECT_EQ(p.Current().x, 665);
    EXPECT_EQ(p.Take({kCalMessage, kCalTargetsDone, 0}), CalEvent::TargetsDone);
    // No further target follows the last one, so TargetsDone is what turns it from current into
    // captured: the count goes from 2 to 3.
    EXPECT_EQ(p.CapturedCount(), 3);
    EXPECT_FALSE(p.HasCurrent());
    EXPECT_EQ(p.Take({kCalMessage, kCalStored, 0}), CalEvent::Stored);
    // The message number is checked first, so a start code under another number is not taken as a
    // start.
    EXPECT_EQ(p.Take({1234, kCalStart, 0}), CalEvent::Other);
    // Codes travel with lParam 0; with anything else they are a target's position.
    EXPECT_EQ(ClassifyCalMessage({kCalMessage, kCalStored, 3}), CalEvent::Target);
}

TEST_F(TargetsTest, OnADisplayShowsTheFirstTargetThenTheCapturedMarkAndCloses) {
    XvfbServer xvfb(1024, 768);
    if (!xvfb.Running()) GTEST_SKIP() << "Xvfb cannot start here";
    ScreenReader screen;
    ASSERT_TRUE(screen.Open(xvfb.Display()));
    const unsigned long green = 0x32FF00;  // red 50, green 255, blue 0
    const unsigned long black = 0x000000;
    const unsigned long grey = 0x808080;
    const unsigned long white = 0xFFFFFF;

    ctx_.display = xvfb.Display();
    StartTargets({});
    RunSender driver(ctx_.calWindowPath);
    ASSERT_TRUE(driver.Connected());
    EXPECT_TRUE(driver.Send(kCalStart, 0));
    EXPECT_EQ(screen.Pixel(51 + 20, 51), black);  // the window is up, no target yet

    // Answered means shown: the screenshot has the first target.
    EXPECT_TRUE(driver.Send(51, 51));
    // The ring passes 20 pixels from the centre; one point to the right and one above are sampled.
    EXPECT_EQ(screen.Pixel(51 + 20, 51), green);  // the ring
    EXPECT_EQ(screen.Pixel(51, 51 - 20), green);
    EXPECT_EQ(screen.Pixel(51 + 5, 51), white);  // the cross at its centre
    // 12 across and 12 down is about 17 pixels from the centre, inside the ring and off the cross,
    // so the background must show through.
    EXPECT_EQ(screen.Pixel(51 + 12, 51 + 12), black);
    EXPECT_EQ(screen.Pixel(358 + 20, 51), black);  // nothing at the next one yet

    EXPECT_TRUE(driver.Send(358, 51));
    // Showing the next target turns this one into a grey mark at its centre and removes its ring.
    EXPECT_EQ(screen.Pixel(51, 51), grey);  // captured
    EXPECT_EQ(screen.Pixel(51 + 20, 51), black);
    EXPECT_EQ(screen.Pixel(358 + 20, 51), green);

    EXPECT_TRUE(driver.Send(kCalTargetsDone, 0));
    EXPECT_TRUE(driver.Send(kCalStored, 0));
    EXPECT_EQ(FinishTargets(), kExitOk);
    // Checked after the join, when the command has returned and its window must be gone.
    EXPECT_EQ(screen.ViewableTopWindows(), 0);  // the window has closed
}

}  // namespace
}  // namespace padlink::test
