// The POSIX shared section and the instance lock of the Linux backend, between real processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "forked_child.h"
#include "platform/linux/instance_lock.h"
#include "platform/linux/linux_platform.h"
#include "support/temp_dir.h"

namespace padlink::test {
namespace {

constexpr size_t kSize = 16384;

LinuxOptions Quiet() {
    LinuxOptions options;
    options.debugToStderr = false;
    return options;
}

// The bytes of the section file as any process of the user sees them, without a lock.
std::string FileBytes(const std::string& path) {
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    close(fd);
    return bytes;
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool AllBytesAre(const void* view, uint8_t value) {
    const uint8_t* bytes = static_cast<const uint8_t*>(view);
    for (size_t i = 0; i < kSize; ++i) {
        if (bytes[i] != value) return false;
    }
    return true;
}

// A start that finds the section absent and creates it: zero, the right size and owner only
// (whatever the umask).
void ExpectAbsentThenCreatedFresh(const TestSectionName& name) {
    LinuxPlatform plat(Quiet());
    EXPECT_EQ(plat.OpenSection(name.Name(), kSize), nullptr);
    mode_t previous = umask(0);
    void* view = plat.CreateSection(name.Name(), kSize);
    umask(previous);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(AllBytesAre(view, 0));
    EXPECT_EQ(Mode(name.ShmPath()), 0600u);
    EXPECT_EQ(FileBytes(name.ShmPath()).size(), kSize);
}

// A child that creates the section, fills it with `fill` and waits until released.
int HoldSection(ForkedChild& self, const char* name, uint8_t fill) {
    LinuxPlatform plat(Quiet());
    void* view = plat.CreateSection(name, kSize);
    if (view == nullptr) return 2;
    std::memset(view, fill, kSize);
    self.ReadyThenWait();
    return 0;
}

TEST(LinuxSection, ASectionLeftByAKilledHolderIsStaleAndTakenOverZeroed) {
    TestSectionName name;
    ForkedChild holder([&](ForkedChild& self) { return HoldSection(self, name.Name(), 0x5A); });
    ASSERT_TRUE(holder.WaitReady());
    holder.Kill();
    EXPECT_EQ(holder.Wait(), 128 + SIGKILL);
    // The section outlives its holder, bytes and all.
    ASSERT_EQ(FileBytes(name.ShmPath()), std::string(kSize, '\x5A'));

    ExpectAbsentThenCreatedFresh(name);
}

TEST(LinuxSection, ASectionHeldByALiveProcessIsOpenedAsItIs) {
    TestSectionName name;
    ForkedChild holder([&](ForkedChild& self) {
        LinuxPlatform plat(Quiet());
        auto* view = static_cast<uint8_t*>(plat.CreateSection(name.Name(), kSize));
        if (view == nullptr) return 2;
        std::memset(view, 0x33, kSize);
        self.ReadyThenWait();
        return view[100] == 0x77 ? 0 : 3;  // what the other process wrote
    });
    ASSERT_TRUE(holder.WaitReady());

    LinuxPlatform plat(Quiet());
    auto* view = static_cast<uint8_t*>(plat.OpenSection(name.Name(), kSize));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(AllBytesAre(view, 0x33));
    // Creating a section that a live process holds takes it as it is, never zeroed.
    auto* created = static_cast<uint8_t*>(plat.CreateSection(name.Name(), kSize));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(AllBytesAre(created, 0x33));
    EXPECT_EQ(Mode(name.ShmPath()), 0600u);

    view[100] = 0x77;
    holder.Release();
    EXPECT_EQ(holder.Wait(), 0);
}

// Each platform holds the sections it mapped, and lets go of them when it ends: a companion's
// platform tells the driver's platform gone, and the section is then stale.
TEST(LinuxSection, APlatformHoldsItsSectionsUntilItEnds) {
    TestSectionName name;
    auto driver = std::make_unique<LinuxPlatform>(Quiet());
    ASSERT_NE(driver->CreateSection(name.Name(), kSize), nullptr);
    auto companion = std::make_unique<LinuxPlatform>(Quiet());
    void* view = companion->OpenSectionSilently(name.Name(), kSize);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(companion->SectionHeldByOthers(view));
    driver.reset();
    EXPECT_FALSE(companion->SectionHeldByOthers(view));
    companion.reset();
    EXPECT_EQ(LinuxPlatform(Quiet()).OpenSection(name.Name(), kSize), nullptr);
}

TEST(LinuxSection, ASectionThatNeverExistedIsAbsentAndCreatedOwnerOnly) {
    TestSectionName name;
    ExpectAbsentThenCreatedFresh(name);
}

// A stale section that someone left readable by others becomes owner only when taken over.
TEST(LinuxSection, AStaleSectionOpenToOthersIsTakenOverOwnerOnly) {
    TestSectionName name;
    mode_t previous = umask(0);
    int fd = shm_open(name.ShmName().c_str(), O_RDWR | O_CREAT, 0666);
    umask(previous);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 100), 0);  // too small, too
    close(fd);
    ASSERT_EQ(Mode(name.ShmPath()), 0666u);
    ExpectAbsentThenCreatedFresh(name);
}

// A section of our name that is not this user's own, held by a live process: another user's
// (made first, open to all), or ours but open to others. Neither is used: both the open and the
// create refuse it with a line that names it, and its bytes stay as they were.
struct ForeignCase {
    const char* name;
    uid_t owner;  // 0: this user
    mode_t mode;
    const char* why;
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.name;
}

class ForeignSectionTest : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignSectionTest, IsRefusedWithALineThatNamesIt) {
    const ForeignCase& c = GetParam();
    const uid_t owner = c.owner == 0 ? getuid() : c.owner;
    if (owner != getuid() && getuid() != 0) GTEST_SKIP() << "only root can act as another user";
    TestSectionName name;
    const std::string shm = name.ShmName();  // ours, whoever makes it
    ForkedChild holder([&](ForkedChild& self) {
        if (owner != getuid() && (setgid(owner) != 0 || setuid(owner) != 0)) return 2;
        umask(0);
        int fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL, c.mode);
        if (fd < 0 || ftruncate(fd, kSize) != 0 || flock(fd, LOCK_SH) != 0) return 3;
        void* view = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) return 4;
        std::memset(view, 0x44, kSize);
        self.ReadyThenWait();
        return 0;
    });
    ASSERT_TRUE(holder.WaitReady()) << holder.Wait();

    SharedSections sections;
    std::string refusal;
    EXPECT_EQ(sections.Open(name.Name(), kSize, &refusal), nullptr);
    const std::string expected = "the shared block " + name.ShmPath() + " " + c.why +
                                 "; it is not used: remove it (as its owner or as root), then "
                                 "start the driver again";
    EXPECT_EQ(refusal, expected);
    refusal.clear();
    EXPECT_EQ(sections.Create(name.Name(), kSize, &refusal), nullptr);
    EXPECT_EQ(refusal, expected);
    EXPECT_EQ(SectionRefusal(name.Name()), expected);
    EXPECT_EQ(FileBytes(name.ShmPath()), std::string(kSize, '\x44'));
    EXPECT_EQ(Mode(name.ShmPath()), c.mode);
    holder.Release();
    EXPECT_EQ(holder.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ForeignSectionTest,
    ::testing::Values(
        ForeignCase{"AnotherUsersOpenToAll", 65534, 0666, "belongs to another user (uid 65534)"},
        ForeignCase{"AnotherUsersOwnerOnly", 65534, 0600, "belongs to another user (uid 65534)"},
        ForeignCase{"OursOpenToOthers", 0, 0644,
                    "may be opened by other users (mode 0644, not 0600)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The instance lock lives in the runtime folder; each test gets its own.
class InstanceLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_) {
            setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }

    // A child that takes the lock and holds it until released.
    static int HoldLock(ForkedChild& self, const char* name) {
        LinuxPlatform plat(Quiet());
        if (!plat.AcquireInstanceLock(name)) return 2;
        self.ReadyThenWait();
        return 0;
    }

    // In a child of its own: 0 when the lock was had, 1 when refused.
    static int TryLockInChild(const char* name) {
        ForkedChild child([&](ForkedChild&) {
            LinuxPlatform plat(Quiet());
            return plat.AcquireInstanceLock(name) ? 0 : 1;
        });
        return child.Wait();
    }

    TempDir runtime_;
    bool hadOld_ = false;
    std::string old_;
};

TEST_F(InstanceLockTest, ASecondHolderIsRefusedWhileTheFirstLives) {
    const std::string name = "padlink-test-" + std::to_string(getpid());
    ForkedChild first([&](ForkedChild& self) { return HoldLock(self, name.c_str()); });
    ASSERT_TRUE(first.WaitReady());
    EXPECT_EQ(TryLockInChild(name.c_str()), 1);
    first.Release();
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(TryLockInChild(name.c_str()), 0);
}

// The lock names its holder: a second driver can say which one runs, and padlinkctl can tell
// the running driver from a process that only has its old pid.
TEST_F(InstanceLockTest, NamesTheProcessThatHoldsIt) {
    const std::string name = "padlink-test-" + std::to_string(getpid());
    const std::string path = InstanceLockPath(name.c_str());
    ASSERT_EQ(path, runtime_.Path().string() + "/" + name + ".lock");
    EXPECT_EQ(InstanceLockHolder(path), 0) << "no lock file yet";
    ForkedChild first([&](ForkedChild& self) { return HoldLock(self, name.c_str()); });
    ASSERT_TRUE(first.WaitReady());
    EXPECT_EQ(InstanceLockHolder(path), first.Pid());
    EXPECT_EQ(LinuxPlatform(Quiet()).InstanceHolder(name.c_str()), first.Pid());
    ForkedChild second([&](ForkedChild&) {
        long holder = 0;
        const InstanceLock lock = TakeInstanceLock(path, &holder);
        return lock == InstanceLock::Held && holder == first.Pid() ? 0 : 1;
    });
    EXPECT_EQ(second.Wait(), 0);
    first.Release();
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(InstanceLockHolder(path), 0);
}

TEST_F(InstanceLockTest, AKilledHolderLeavesNoLockBehind) {
    const std::string name = "padlink-test-" + std::to_string(getpid());
    ForkedChild first([&](ForkedChild& self) { return HoldLock(self, name.c_str()); });
    ASSERT_TRUE(first.WaitReady());
    first.Kill();
    first.Wait();
    EXPECT_EQ(TryLockInChild(name.c_str()), 0);
}

}  // namespace
}  // namespace padlink::test
