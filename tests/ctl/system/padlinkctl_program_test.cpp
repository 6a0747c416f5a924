// The padlinkctl program itself on the driver's one block "ScwMapFile": its command line, exit
// codes and Ctrl-C, against a block that the test holds as the driver would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/share_block.h"
#include "platform/linux/linux_platform.h"
#include "support/child_process.h"

namespace padlink::test {
namespace {

// Runs the built padlinkctl binary as a child process and checks its exit codes, its output and
// what it does to the shared block. The fixture gives the program a temporary directory; Start
// launches it with its output going to two files there, and Run waits for it to end and reads them
// back. HoldBlock creates the block in this process, so a test can set fields before a run and
// read what the program wrote after it. Tests that leave HoldBlock out see the program without a
// driver.
struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

class PadlinkctlProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        runtime_ = MakeTempDir();
        // The stale block has to go before the check below, or a leftover would count as a block
        // in use and skip the test.
        RemoveStaleShareBlock();
        // Someone else's live driver (or test) holds the block: nothing here may touch it.
        if (!ReadShareBlockCopy().empty()) GTEST_SKIP() << "/ScwMapFile is in use";
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp. held_ is still false then, so another owner's
        // block keeps its name.
        if (held_) shm_unlink(ShareBlockShmName().c_str());
    }

    // The block as the driver makes it, held by this test process.
    ShareBlock& HoldBlock() {
        auto* block =
            static_cast<ShareBlock*>(plat_.CreateSection(kShareBlockName, kShareBlockSize));
        EXPECT_NE(block, nullptr);
        held_ = true;
        return *block;
    }

    ChildProcess* Start(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {BuildDir() + "/padlinkctl"};
        argv.insert(argv.end(), args.begin(), args.end());
        // Assigning child_ destroys the previous ChildProcess, so a pointer from an earlier Start
        // is dead from here on. Both children would write to the same two files, so the earlier
        // one must have ended first.
        child_ = std::make_unique<ChildProcess>(
            argv, std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_, "DISPLAY="},
            runtime_ + "/out", runtime_ + "/err");
        return child_.get();
    }

    RunResult Run(const std::vector<std::string>& args) {
        RunResult r;
        ChildProcess* child = Start(args);
        EXPECT_TRUE(child->WaitExit(10000, &r.code));
        // The files are read only after the wait, since the output is complete only once the child
        // has ended.
        r.out = ReadFileText(runtime_ + "/out");
        r.err = ReadFileText(runtime_ + "/err");
        return r;
    }

    LinuxPlatform plat_{LinuxOptions{}};
    std::string runtime_;
    bool held_ = false;
    std::unique_ptr<ChildProcess> child_;
};

TEST_F(PadlinkctlProgramTest, WithoutTheDriverEachCommandSaysSo) {
    RunResult status = Run({"status"});
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.err, "padlinkctl: the driver is not running (no shared block \"" +
                              ShareBlockShmName() + "\")\n");
    // With --json the answer goes to standard output, where a script can parse it, rather than as
    // a message on standard error.
    EXPECT_EQ(Run({"status", "--json"}).out, "{\"running\": false}\n");
    EXPECT_EQ(Run({"calibrate", "--grid", "4x3"}).code, 1);
    EXPECT_EQ(Run({"watch"}).code, 1);
    EXPECT_TRUE(ReadShareBlockCopy().empty());  // and none of them made the block
}

TEST_F(PadlinkctlProgramTest, ReadsAndWritesTheDriversBlock) {
    ShareBlock& block = HoldBlock();
    ShareStore(block.DriverState, Running);
    ShareStore(block.Type, 0x12);
    RunResult status = Run({"status", "--json"});
    EXPECT_EQ(status.code, 0);
    // The state appears both as its raw number and by name; 9 is the value of Running.
    EXPECT_NE(status.out.find("\"DriverState\": 9, \"state\": \"Running\""), std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find("\"family\": \"Mira\""), std::string::npos);

    EXPECT_EQ(Run({"calibrate", "--grid", "5x4", "--side-space", "4"}).code, 0);
    EXPECT_EQ(ShareLoad(block.refNx), 5);
    EXPECT_EQ(ShareLoad(block.refNy), 4);
    EXPECT_EQ(ShareLoad(block.sideSpace), 4);
    EXPECT_EQ(ShareLoad(block.CalibF), 1);

    // Clearing the request by hand means that a 1 found below could only come from the next run.
    ShareStore(block.CalibF, 0);
    // A grid of 8x4 is refused before anything is written. refNx shows this, staying 5 instead of
    // turning 8; refNy would be 4 either way.
    EXPECT_EQ(Run({"calibrate", "--grid", "8x4"}).code, 2);
    EXPECT_EQ(ShareLoad(block.refNx), 5);
    EXPECT_EQ(ShareLoad(block.CalibF), 0);
}

TEST_F(PadlinkctlProgramTest, HelpAndUsage) {
    RunResult help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Exit codes"), std::string::npos);
    EXPECT_EQ(Run({}).code, 2);
    EXPECT_EQ(Run({"calibrat"}).code, 2);
    for (const char* command : {"status", "calibrate", "targets", "watch"}) {
        RunResult r = Run({command, "--help"});
        EXPECT_EQ(r.code, 0) << command;
        // rfind with position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(r.out.rfind(std::string("Usage: padlinkctl ") + command, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("Exit codes"), std::string::npos) << command;
        EXPECT_EQ(Run({"help", command}).out, r.out);
    }
}

TEST_F(PadlinkctlProgramTest, CtrlCEndsWatchAndTargetsCleanly) {
    HoldBlock();
    ChildProcess* watch = Start({"watch", "--interval", "50"});
    // The first output shows that watch is at work. A signal sent before the program handles
    // SIGINT would kill it by default, and no exit code 0 would follow.
    ASSERT_TRUE(WaitFor([&] { return !ReadFileText(runtime_ + "/out").empty(); }, 5000));
    watch->Signal(SIGINT);
    int code = -1;
    ASSERT_TRUE(watch->WaitExit(5000, &code));
    EXPECT_EQ(code, 0);

    std::string socket = runtime_ + "/SCWCAL_WINDOW";
    ChildProcess* targets = Start({"targets"});  // no display: the messages are printed
    ASSERT_TRUE(WaitFor([&] { return access(socket.c_str(), F_OK) == 0; }, 5000));
    targets->Signal(SIGINT);
    ASSERT_TRUE(targets->WaitExit(5000, &code));
    // Interrupted before any run was served, targets reports 3, whereas watch counts Ctrl-C as its
    // normal end and returns 0.
    EXPECT_EQ(code, 3);
    EXPECT_NE(access(socket.c_str(), F_OK), 0);  // its socket went with it
}

}  // namespace
}  // namespace padlink::test
