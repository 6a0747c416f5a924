// padlinkctl watch: one line that follows the driver's state.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <chrono>
#include <functional>
#include <thread>

#include "ctl/ctl_commands.h"
#include "ctl_fixture.h"

namespace padlink::test {
namespace {

using std::chrono::milliseconds;

// Runs WatchCommand on a block that the fixture fills in and checks the text it writes as the
// block changes. WatchWhile puts the command on a thread while the test's callback steps the
// block, then sets stop_ and joins, so the output is read only when watching has ended. Where the
// command returns by itself, the tests call it directly.
class WatchTest : public CtlTest {
  protected:
    void SetUp() override {
        CtlTest::SetUp();
        Block().DriverState = Running;
        Block().LinkState = 1;
        Block().Type = 0x21;
        Block().Ver = 3;
        Block().refNx = 4;
        Block().refNy = 3;
        Block().sideSpace = 5;
    }

    // Watches while `play` steps the block, then presses Ctrl-C.
    int WatchWhile(CtlArgList args, const std::function<void()>& play) {
        int code = -1;
        std::thread watch([&] { code = WatchCommand(Ctx(), args); });
        play();
        stop_ = true;
        watch.join();
        return code;
    }

    // Must last longer than the watch interval, or a state could come and go between two looks and
    // never be printed.
    void Hold() { std::this_thread::sleep_for(milliseconds(150)); }
};

TEST_F(WatchTest, PrintsEachChangeOnANewLineWhenNotATerminal) {
    int code = WatchWhile({"--interval", "20"}, [this] {
        Hold();
        ShareStore(Block().CalibF, 1);
        Hold();
        ShareStore(Block().DriverState, Calibrating);
        // Both stores belong to one step, so no Hold separates them: the expected output has a
        // single line for the pair.
        ShareStore(Block().CalibF, 0);
        Hold();
        ShareStore(Block().DriverState, Running);
        Hold();
    });
    EXPECT_EQ(code, kExitOk);
    const std::string running =
        "Running | link up | Mira 0x21 v3 | code 0x00 | grid 4x3/5 | pointer default";
    const std::string calibrating =
        "Calibrating | link up | Mira 0x21 v3 | code 0x00 | grid 4x3/5 | pointer default";
    EXPECT_EQ(Out(), running + "\n" + running + " | calibration requested\n" + calibrating + "\n" +
                         running + "\n");
}

TEST_F(WatchTest, RedrawsOneLineInPlaceOnATerminal) {
    ctx_.terminal = true;
    // 30 columns leave room for 29 characters. "Running | link up | Mira 0x21" is exactly 29, and
    // the longer "Calibrating" pushes the type number out.
    ctx_.columns = 30;
    int code = WatchWhile({"--interval=20"}, [this] {
        Hold();
        ShareStore(Block().DriverState, Calibrating);
        Hold();
    });
    EXPECT_EQ(code, kExitOk);
    std::string out = Out();
    // Cut short of the terminal's width, so that it never wraps onto a second line.
    EXPECT_EQ(out.rfind("\r\033[KRunning | link up | Mira 0x21\r", 0), 0u) << out;
    EXPECT_NE(out.find("\r\033[KCalibrating | link up | Mira \r"), std::string::npos);
    // The first newline is also the last character, so every redraw stayed on the same line.
    EXPECT_EQ(out.find('\n'), out.size() - 1);  // one line, finished when watching ends
}

TEST_F(WatchTest, EndsWhenTheDriverGoes) {
    ChildHolder driver(UniqueSectionName());
    ASSERT_TRUE(driver.Holding());
    ctx_.sectionName = driver.Name();
    // Scheduled before watching starts, because WatchCommand blocks this thread until the block
    // has gone.
    driver.ReleaseAfter(150);
    int code = WatchCommand(Ctx(), {"--interval", "20"});
    EXPECT_EQ(code, kExitNotRunning);
    EXPECT_NE(Out().find("driver gone"), std::string::npos);
    EXPECT_NE(Err().find("the driver has stopped"), std::string::npos);
}

TEST_F(WatchTest, RefusesWhatItCannotDo) {
    EXPECT_EQ(WatchCommand(Ctx(), {"--interval", "5"}), kExitUsage);
    EXPECT_EQ(WatchCommand(Ctx(), {"--interval"}), kExitUsage);
    // A fresh name that nobody has created stands for a driver that is not running.
    ctx_.sectionName = UniqueSectionName();
    EXPECT_EQ(WatchCommand(Ctx(), {}), kExitNotRunning);
}

}  // namespace
}  // namespace padlink::test
