// The driver's status file: its format, its atomic replacement, and its life with the driver.
#include "platform/linux/status_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/linux/linux_platform.h"
#include "support/temp_dir.h"

namespace padlink::test {
namespace {

namespace fs = std::filesystem;

TEST(StatusFile, FormatsOneKeyValueLineEachAndReadsThemBack) {
    PublishedStatus status;
    status.pid = 4321;
    status.settingsFolders = {"/home/me/.config/padlink", "/etc/pad link"};
    status.workingFolder = "/home/me/.config/padlink";
    const std::string text = FormatStatusFile(status);
    EXPECT_EQ(text,
              "pid 4321\n"
              "settings /home/me/.config/padlink\n"
              "settings /etc/pad link\n"
              "working-folder /home/me/.config/padlink\n");
    PublishedStatus read;
    ASSERT_TRUE(ParseStatusFile("future-key 7\n" + text, &read));
    EXPECT_EQ(read.pid, 4321);
    EXPECT_EQ(read.settingsFolders, status.settingsFolders);
    EXPECT_EQ(read.workingFolder, status.workingFolder);
    EXPECT_FALSE(ParseStatusFile("settings /etc/padlink\n", &read)) << "no pid";
}

TEST(StatusFile, FactsFollowTheFixedKeysInTheOrderFirstPublishedAndAnEmptyValueRemovesOne) {
    PublishedStatus status;
    status.pid = 7;
    status.SetFact("calibration", "blank");
    status.SetFact("pointer", "uinput");
    status.SetFact("calibration", "valid");
    status.SetFact("gone", "soon");
    status.SetFact("gone", "");
    const std::string text = FormatStatusFile(status);
    EXPECT_EQ(text, "pid 7\nworking-folder \ncalibration valid\npointer uinput\n");
    PublishedStatus read;
    ASSERT_TRUE(ParseStatusFile(text, &read));
    EXPECT_EQ(read.Fact("calibration"), "valid");
    EXPECT_EQ(read.Fact("pointer"), "uinput");
    EXPECT_EQ(read.Fact("gone"), "");
}

TEST(StatusFile, AFolderWithALineBreakIsLeftOutRatherThanBreakingTheFile) {
    PublishedStatus status;
    status.pid = 1;
    status.settingsFolders = {"/odd\nname", "/etc/padlink"};
    EXPECT_EQ(FormatStatusFile(status), "pid 1\nsettings /etc/padlink\nworking-folder \n");
}

TEST(StatusFile, IsReplacedWholeAndLeavesNothingBeside) {
    TempDir dir;
    const std::string path = (dir.Path() / "padlink.status").string();
    PublishedStatus status;
    status.pid = getpid();
    status.settingsFolders = {"/a"};
    ASSERT_TRUE(WriteStatusFile(path, status));
    status.settingsFolders = {"/b", "/c"};
    ASSERT_TRUE(WriteStatusFile(path, status));
    PublishedStatus read;
    ASSERT_TRUE(ReadStatusFile(path, &read));
    EXPECT_EQ(read.settingsFolders, status.settingsFolders);
    EXPECT_TRUE(StatusWriterAlive(read));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) files += entry.exists() ? 1 : 0;
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(ReadStatusFile((dir.Path() / "missing").string(), &read));
}

TEST(StatusFile, AWriterThatHasEndedIsNotAlive) {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    PublishedStatus status;
    status.pid = child;
    EXPECT_FALSE(StatusWriterAlive(status));
}

// The driver publishes the file once it holds the instance lock, and removes it at its end.
TEST(StatusFile, TheDriverPublishesItWithTheLockAndRemovesItAtItsEnd) {
    TempDir dir;
    const std::string runtime = dir.Path().string();
    const std::string path = runtime + "/padlink.status";
    pid_t child = fork();
    if (child == 0) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        LinuxOptions options;
        options.publishStatus = true;
        options.configDir = runtime;
        LinuxPlatform platform(options);
        if (fs::exists(path)) _exit(2);  // not before the lock
        if (!platform.AcquireInstanceLock("padlink-status-test")) _exit(3);
        PublishedStatus status;
        if (!ReadStatusFile(path, &status)) _exit(4);
        char cwd[PATH_MAX];
        if (status.pid != getpid() || status.settingsFolders != std::vector<std::string>{runtime} ||
            getcwd(cwd, sizeof cwd) == nullptr || status.workingFolder != cwd)
            _exit(5);
        platform.ExitProcess(0);
    }
    int result = 0;
    ASSERT_EQ(waitpid(child, &result, 0), child);
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), 0) << "2 early, 3 no lock, 4 no file, 5 wrong content";
    EXPECT_FALSE(fs::exists(path)) << "left behind";
}

}  // namespace
}  // namespace padlink::test
