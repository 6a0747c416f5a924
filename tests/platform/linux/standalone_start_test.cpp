// The driver's open-or-create of the shared block over the Linux backend, between real processes:
// a start without a companion, a start beside a companion, and a start after a killed driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/share_block_open.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "forked_child.h"
#include "platform/linux/linux_platform.h"
#include "platform/trace/trace_format.h"
#include "settings/hw_settings.h"

namespace padlink::test {
namespace {

// The Linux backend under a section name of this test instead of "ScwMapFile", recording the
// debug lines and tones. The tone is recorded, not played: how long a tone holds its caller is
// the tone test's business.
class ProbePlatform : public LinuxPlatform {
  public:
    explicit ProbePlatform(std::string sectionName)
        : LinuxPlatform(QuietOptions()), sectionName_(std::move(sectionName)) {}

    void DebugOut(const char* text) override { lines_.push_back(trace::Debug(text)); }
    void ToneOrWait(uint32_t hz, uint32_t ms, bool sound) override {
        lines_.push_back(trace::Tone(hz, ms, sound));
    }
    void* OpenSection(const char* name, size_t size) override {
        return LinuxPlatform::OpenSection(Renamed(name), size);
    }
    void* CreateSection(const char* name, size_t size) override {
        return LinuxPlatform::CreateSection(Renamed(name), size);
    }
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    static LinuxOptions QuietOptions() {
        LinuxOptions options;
        options.debugToStderr = false;
        return options;
    }
    const char* Renamed(const char* name) const {
        return std::strcmp(name, kShareBlockName) == 0 ? sectionName_.c_str() : name;
    }

    std::string sectionName_;
    std::vector<std::string> lines_;
};

// Runs the driver's open-or-create over a probe; the probe stays installed until the fixture ends.
class StandAloneStartTest : public ::testing::Test {
  protected:
    void SetUp() override { hw.Reset(); }
    void TearDown() override {
        lpShare = nullptr;
        SetPlatform(nullptr);
    }

    std::vector<std::string> Start() {
        probe_ = std::make_unique<ProbePlatform>(name_.Name());
        SetPlatform(probe_.get());
        OpenOrCreateShareBlock();
        return probe_->Lines();
    }

    TestSectionName name_;
    std::unique_ptr<ProbePlatform> probe_;
};

const std::vector<std::string> kStandAloneLines = {
    "debug Kestrel: can't open data file!",
    "debug Kestrel: lpShare=NULL",
    "tone 300 800 on",
    "debug GlidexHID running stand alone!",
};

// What a second process finds in /dev/shm: 0 when the section is owner only, 16384 bytes, zero
// but for DriverState = 1; another code for each thing wrong.
int CheckStandAloneSection(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 2;
    struct stat st {};
    if (fstat(fd, &st) != 0 || (st.st_mode & 07777) != 0600) return 3;
    if (st.st_size != static_cast<off_t>(kShareBlockSize)) return 4;
    static uint8_t bytes[kShareBlockSize];
    if (read(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) return 5;
    close(fd);
    const uint8_t driverState[4] = {1, 0, 0, 0};  // little-endian int32 at offset 120
    for (size_t i = 0; i < kShareBlockSize; ++i) {
        uint8_t expected = i >= 120 && i < 124 ? driverState[i - 120] : 0;
        if (bytes[i] != expected) return 6;
    }
    return 0;
}

TEST_F(StandAloneStartTest, WithoutACompanionTheDriverCreatesAZeroBlockAndRunsStandAlone) {
    EXPECT_EQ(Start(), kStandAloneLines);
    EXPECT_EQ(sys.StandAlone, 1);
    ASSERT_NE(lpShare, nullptr);
    EXPECT_EQ(ShareLoad(lpShare->DriverState), BlockReady);

    std::string path = name_.ShmPath();
    ForkedChild second([&](ForkedChild&) { return CheckStandAloneSection(path); });
    EXPECT_EQ(second.Wait(), 0);

    // A companion starting now finds the driver's block in use and sees its state.
    ForkedChild companion([&](ForkedChild&) {
        LinuxPlatform plat({});
        auto* block = static_cast<ShareBlock*>(plat.OpenSection(name_.Name(), kShareBlockSize));
        return block != nullptr && ShareLoad(block->DriverState) == BlockReady ? 0 : 1;
    });
    EXPECT_EQ(companion.Wait(), 0);
}

TEST_F(StandAloneStartTest, BesideALiveCompanionTheDriverOpensItsBlock) {
    ForkedChild companion([&](ForkedChild& self) {
        LinuxPlatform plat({});
        auto* block = static_cast<ShareBlock*>(plat.CreateSection(name_.Name(), kShareBlockSize));
        if (block == nullptr) return 2;
        block->companion0[0] = 0x5A;
        ShareStore(block->refNx, 5);
        self.ReadyThenWait();
        return ShareLoad(block->DriverState) == BlockReady ? 0 : 3;
    });
    ASSERT_TRUE(companion.WaitReady());

    EXPECT_EQ(Start(), std::vector<std::string>{"debug USB: Data file ok."});
    EXPECT_EQ(sys.StandAlone, 0);
    EXPECT_EQ(lpShare->companion0[0], 0x5A);
    EXPECT_EQ(ShareLoad(lpShare->refNx), 5);
    companion.Release();
    EXPECT_EQ(companion.Wait(), 0);  // the companion saw DriverState = 1
}

TEST_F(StandAloneStartTest, AStartAfterAKilledDriverIsStandAloneAgain) {
    ForkedChild driver([&](ForkedChild& self) {
        ProbePlatform probe(name_.Name());
        SetPlatform(&probe);
        OpenOrCreateShareBlock();
        ShareStore(lpShare->DriverState, Running);
        ShareStore(lpShare->refNx, 7);
        self.ReadyThenWait();
        return 0;
    });
    ASSERT_TRUE(driver.WaitReady());
    driver.Kill();
    driver.Wait();

    EXPECT_EQ(Start(), kStandAloneLines);
    EXPECT_EQ(sys.StandAlone, 1);
    EXPECT_EQ(ShareLoad(lpShare->refNx), 0);
    EXPECT_EQ(ShareLoad(lpShare->DriverState), BlockReady);
}

}  // namespace
}  // namespace padlink::test
