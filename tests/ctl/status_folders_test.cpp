// padlinkctl status shows where the running driver reads its settings, and every fact it
// publishes, from its status file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
    Publish(getpid());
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
    status.pid = getpid();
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

// A file that a driver left behind when it died says nothing of the driver running now.
TEST_F(StatusFoldersTest, AFileOfAnEndedDriverIsNotShown) {
    pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    Publish(ended);
    EXPECT_EQ(StatusCommand(Ctx(), {}), kExitOk);
    EXPECT_EQ(Out().find("settings"), std::string::npos) << Out();
    out_.str("");
    EXPECT_EQ(StatusCommand(Ctx(), {"--json"}), kExitOk);
    EXPECT_EQ(Out().find("settings"), std::string::npos) << Out();
}

}  // namespace
}  // namespace padlink::test
