// padlinkctl status shows where the running driver reads its settings, and every fact it
// publishes, from its status file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ctl/ctl_commands.h"
#include "ctl_fixture.h"
#include "platform/linux/status_file.h"

namespace padlink::test {
namespace {

class StatusFoldersTest : public CtlTest {
  protected:
    void Publish(long pid) {
        PublishedStatus status;
        status.pid = pid;
        status.settingsFolders = {"/home/me/.config/padlink", "/etc/padlink"};
        status.workingFolder = "/home/me/.config/pad\"link";
        ASSERT_TRUE(WriteStatusFile(ctx_.statusFilePath, status));
    }
};

TEST_F(StatusFoldersTest, ShowsTheFoldersOfTheRunningDriver) {
    Block().DriverState = Running;
    Publish(DriverPid());
    EXPECT_EQ(StatusCommand(Ctx(), {}), kExitOk);
    const std::string out = Out();
    EXPECT_NE(out.find("\nsettings /home/me/.config/padlink, then /etc/padlink\n"
                       "working  /home/me/.config/pad\"link\n"),
              std::string::npos)
        << out;

    out_.str("");
    EXPECT_EQ(StatusCommand(Ctx(), {"--json"}), kExitOk);
    EXPECT_NE(Out().find(", \"settings\": [\"/home/me/.config/padlink\", \"/etc/padlink\"], "
                         "\"workingFolder\": \"/home/me/.config/pad\\\"link\"}\n"),
              std::string::npos)
        << Out();
}

// Facts come in the file's order, also those that this padlinkctl has no name for.
TEST_F(StatusFoldersTest, ShowsEveryFactOfTheRunningDriverKnownOrNot) {
    Block().DriverState = Running;
    PublishedStatus status;
    status.pid = DriverPid();
    status.settingsFolders = {"/etc/padlink"};
    status.workingFolder = "/home/me";
    status.SetFact("calibration", "refused");
    status.SetFact("last-run", "refused");
    status.SetFact("screen", "1920x1080");
    status.SetFact("a-fact-of-tomorrow", "with \"quotes\" and spaces");
    ASSERT_TRUE(WriteStatusFile(ctx_.statusFilePath, status));

    EXPECT_EQ(StatusCommand(Ctx(), {}), kExitOk);
    EXPECT_NE(Out().find("working  /home/me\n"
                         "facts    calibration: refused\n"
                         "         last-run: refused\n"
                         "         screen: 1920x1080\n"
                         "         a-fact-of-tomorrow: with \"quotes\" and spaces\n"),
              std::string::npos)
        << Out();

    out_.str("");
    EXPECT_EQ(StatusCommand(Ctx(), {"--json"}), kExitOk);
    EXPECT_NE(Out().find(", \"facts\": {\"calibration\": \"refused\", \"last-run\": \"refused\", "
                         "\"screen\": \"1920x1080\", \"a-fact-of-tomorrow\": \"with \\\"quotes\\\" "
                         "and spaces\"}}\n"),
              std::string::npos)
        << Out();
}

// A file that a driver left behind when it died says nothing of the driver running now: it is
// shown only when the pid it names is that of the process holding the driver's instance lock.
enum class Writer { Ended, LiveButNotTheDriver, TheDriverBeyondPidT };

class StaleFileTest : public StatusFoldersTest, public ::testing::WithParamInterface<Writer> {};

TEST_P(StaleFileTest, IsNotShown) {
    ASSERT_GT(DriverPid(), 0);
    switch (GetParam()) {
        case Writer::Ended: {
            pid_t ended = fork();
            if (ended == 0) _exit(0);
            waitpid(ended, nullptr, 0);
            Publish(ended);
            break;
        }
        case Writer::LiveButNotTheDriver:
            Publish(getpid());
            break;
        case Writer::TheDriverBeyondPidT:
            Publish(DriverPid() + 4294967296L);
            break;
    }
    EXPECT_EQ(StatusCommand(Ctx(), {}), kExitOk);
    EXPECT_EQ(Out().find("settings"), std::string::npos) << Out();
    out_.str("");
    EXPECT_EQ(StatusCommand(Ctx(), {"--json"}), kExitOk);
    EXPECT_EQ(Out().find("settings"), std::string::npos) << Out();
}

INSTANTIATE_TEST_SUITE_P(Writers, StaleFileTest,
                         ::testing::Values(Writer::Ended, Writer::LiveButNotTheDriver,
                                           Writer::TheDriverBeyondPidT));

// Another user's FIFO at the status file's place is not waited on: status ends and shows the
// block without the file's facts.
TEST_F(StatusFoldersTest, AFifoInPlaceOfTheFileDoesNotHangStatus) {
    Block().DriverState = Running;
    ASSERT_EQ(mkfifo(ctx_.statusFilePath.c_str(), 0666), 0);
    if (getuid() == 0) {
        ASSERT_EQ(chown(ctx_.statusFilePath.c_str(), 65534, 65534), 0);
    }
    std::atomic<int> code{-1};
    std::thread status([&] { code = StatusCommand(Ctx(), {}); });
    // A hang is ended by a writer at the other end, so that the test fails rather than hangs.
    for (int waited = 0; code == -1 && waited < 10000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool hung = code == -1;
    if (hung) close(open(ctx_.statusFilePath.c_str(), O_WRONLY));
    status.join();
    EXPECT_FALSE(hung) << "status waited on the FIFO";
    EXPECT_EQ(code, kExitOk);
    EXPECT_NE(Out().find("driver   Running (9)\n"), std::string::npos) << Out();
}

}  // namespace
}  // namespace padlink::test
