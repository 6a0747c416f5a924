// The driver's status file: its format, its atomic replacement, and its life with the driver.
#include "platform/linux/status_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "forked_child.h"
#include "platform/linux/instance_lock.h"
#include "platform/linux/linux_platform.h"
#include "support/temp_dir.h"

namespace padlink::test {
namespace {

namespace fs = std::filesystem;

TEST(StatusFile, FormatsOneKeyValueLineEachAndReadsThemBack) {
    PublishedStatus status;
    status.pid = 4321;
    // The space in the second folder shows that a value runs to the end of its line and needs no
    // quoting.
    status.settingsFolders = {"/home/me/.config/padlink", "/etc/pad link"};
    status.workingFolder = "/home/me/.config/padlink";
    const std::string text = FormatStatusFile(status);
    EXPECT_EQ(text,
              "pid 4321\n"
              "settings /home/me/.config/padlink\n"
              "settings /etc/pad link\n"
              "working-folder /home/me/.config/padlink\n");
    PublishedStatus read;
    // A key that the parser doesn't know is skipped, even ahead of the pid, so a reader still
    // accepts a file with keys added later.
    ASSERT_TRUE(ParseStatusFile("future-key 7\n" + text, &read));
    EXPECT_EQ(read.pid, 4321);
    EXPECT_EQ(read.settingsFolders, status.settingsFolders);
    EXPECT_EQ(read.workingFolder, status.workingFolder);
    // Without a pid line the parse fails. Only the result is checked here, as `read` was already
    // filled by the parse above.
    EXPECT_FALSE(ParseStatusFile("settings /etc/padlink\n", &read)) << "no pid";
}

TEST(StatusFile, FactsFollowTheFixedKeysInTheOrderFirstPublishedAndAnEmptyValueRemovesOne) {
    PublishedStatus status;
    status.pid = 7;
    status.SetFact("calibration", "blank");
    status.SetFact("pointer", "uinput");
    // Setting a key again changes its value in place: calibration was first published before
    // pointer, so "valid" still comes ahead of "uinput" in the text.
    status.SetFact("calibration", "valid");
    status.SetFact("gone", "soon");
    status.SetFact("gone", "");
    const std::string text = FormatStatusFile(status);
    // The working-folder line is written even when its value is empty, leaving the space after the
    // key, while an empty folder list gives no settings line.
    EXPECT_EQ(text, "pid 7\nworking-folder \ncalibration valid\npointer uinput\n");
    PublishedStatus read;
    ASSERT_TRUE(ParseStatusFile(text, &read));
    EXPECT_EQ(read.Fact("calibration"), "valid");
    EXPECT_EQ(read.Fact("pointer"), "uinput");
    // An absent fact reads as an empty string, so a reader can't tell a removed fact from one
    // never set.
    EXPECT_EQ(read.Fact("gone"), "");
}

TEST(StatusFile, AFolderWithALineBreakIsLeftOutRatherThanBreakingTheFile) {
    PublishedStatus status;
    status.pid = 1;
    // Written as it is, this folder would end its line after "/odd" and start another with "name".
    // The whole entry is dropped, and the folders after it are kept.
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
    // The second list shares nothing with the first, so an append instead of a replacement would
    // show as /a, /b, /c.
    status.settingsFolders = {"/b", "/c"};
    ASSERT_TRUE(WriteStatusFile(path, status));
    PublishedStatus read;
    ASSERT_TRUE(ReadStatusFile(path, &read));
    EXPECT_EQ(read.settingsFolders, status.settingsFolders);
    int files = 0;
    // A temporary file left in the folder would make the count 2.
    for (const auto& entry : fs::directory_iterator(dir.Path())) files += entry.exists() ? 1 : 0;
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(ReadStatusFile((dir.Path() / "missing").string(), &read));
}

// The writer of a file runs only while it is the process that holds the driver's instance lock:
// a file left by a driver that ended names a pid that is free, or another process's by now.
TEST(StatusFile, ItsWriterRunsOnlyWhileItHoldsTheInstanceLock) {
    TempDir dir;
    const std::string lock = (dir.Path() / "padlink.lock").string();
    PublishedStatus status;
    status.pid = getpid();
    // Our own pid is alive, yet that alone is not enough: some process must hold the lock.
    EXPECT_FALSE(StatusWriterRuns(status, lock)) << "no lock file";

    // The lock is held in a child, so that the holder's pid differs from that of the test process,
    // which serves below as the live non-holder.
    ForkedChild driver([&](ForkedChild& self) {
        long holder = 0;
        if (TakeInstanceLock(lock, &holder) != InstanceLock::Taken) return 2;
        self.ReadyThenWait();
        return 0;
    });
    ASSERT_TRUE(driver.WaitReady());
    // This gives a pid that was real a moment ago. The child has to be reaped before the cases
    // run, since an unreaped process still occupies its pid.
    pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    // The pid is a long in the status but a 32-bit pid_t in the system. 4294967296 is 2^32, so a
    // holder 4321 becomes 4294971617, which a plain narrowing would turn back into 4321 and
    // wrongly match.
    const struct {
        const char* what;
        long pid;
        bool runs;
    } cases[] = {
        {"the holder", driver.Pid(), true},
        {"an ended process", ended, false},
        {"a live process that holds nothing", getpid(), false},
        {"the holder's pid beyond pid_t", driver.Pid() + 4294967296L, false},
        {"no pid", 0, false},
    };
    for (const auto& c : cases) {
        status.pid = c.pid;
        EXPECT_EQ(StatusWriterRuns(status, lock), c.runs) << c.what;
    }
    driver.Release();
    EXPECT_EQ(driver.Wait(), 0);
    status.pid = driver.Pid();
    EXPECT_FALSE(StatusWriterRuns(status, lock)) << "the holder ended";
}

// What lies at the file's place is read only when it is a plain file of this user of a
// sensible size: a link is not followed and a FIFO is not waited on.
TEST(StatusFile, OnlyAPlainFileOfThisUserIsRead) {
    TempDir dir;
    const std::string path = (dir.Path() / "padlink.status").string();
    const std::string real = (dir.Path() / "elsewhere").string();
    PublishedStatus status;
    status.pid = 77;
    // The link's target is a valid status file, so the refusal below can come only from the link
    // itself.
    ASSERT_TRUE(WriteStatusFile(real, status));
    PublishedStatus read;

    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    EXPECT_FALSE(ReadStatusFile(path, &read)) << "a link";
    unlink(path.c_str());

    // Nobody opens the FIFO for writing, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(ReadStatusFile(path, &read)) << "a FIFO";
    unlink(path.c_str());

    std::string large = FormatStatusFile(status);
    // One byte over the limit, with the valid text in front: a reader that merely stopped at the
    // limit would still find pid 77.
    large.resize(kMaxStatusFileBytes + 1, '\n');
    dir.Write("padlink.status", large);
    EXPECT_FALSE(ReadStatusFile(path, &read)) << "too large";

    // The same path with a plain file reads well, so the refusals above came from what lay there.
    ASSERT_TRUE(WriteStatusFile(path, status));
    ASSERT_TRUE(ReadStatusFile(path, &read));
    EXPECT_EQ(read.pid, 77);
    // Only root can give a file away. Root can also still open it afterwards, so this refusal
    // comes from the owner check and not from the file's permissions.
    if (getuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(ReadStatusFile(path, &read)) << "another user's";
    }
}

// The file is written beside its place and renamed over it: a link found at the temporary name
// is not written through.
TEST(StatusFile, TheWriterFollowsNoLinkAtItsTemporaryName) {
    TempDir dir;
    const std::string path = (dir.Path() / "padlink.status").string();
    const std::filesystem::path victim = dir.Write("victim", "keep\n");
    // This has to match the name the writer builds, the path plus ".new" and its pid; otherwise
    // the writer never meets the link and the test proves nothing.
    const std::string temporary = path + ".new" + std::to_string(getpid());
    ASSERT_EQ(symlink(victim.c_str(), temporary.c_str()), 0);
    PublishedStatus status;
    status.pid = 5;
    ASSERT_TRUE(WriteStatusFile(path, status));
    std::ifstream kept(victim);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep\n");
    PublishedStatus read;
    ASSERT_TRUE(ReadStatusFile(path, &read));
    EXPECT_EQ(read.pid, 5);
}

// The driver publishes the file once it holds the instance lock, and removes it at its end.
TEST(StatusFile, TheDriverPublishesItWithTheLockAndRemovesItAtItsEnd) {
    TempDir dir;
    const std::string runtime = dir.Path().string();
    const std::string path = runtime + "/padlink.status";
    pid_t child = fork();
    if (child == 0) {
        // Set in the child before the platform is built, so the parent's environment stays as it
        // was.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        LinuxOptions options;
        options.isDriver = true;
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
        // This exit has to remove the file. The failure exits above use _exit, which runs no exit
        // handlers, and their codes tell the parent which step failed.
        platform.ExitProcess(0);
    }
    int result = 0;
    ASSERT_EQ(waitpid(child, &result, 0), child);
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), 0) << "2 early, 3 no lock, 4 no file, 5 wrong content";
    // The child has been waited for, so its removal of the file is already over.
    EXPECT_FALSE(fs::exists(path)) << "left behind";
}

}  // namespace
}  // namespace padlink::test
