// The check asked for from outside the driver, as padlinkctl asks for it: SIGUSR2 to the built
// padlink, the grid in the signal's value. Values that are no grid padlinkctl check would send are
// refused with a line, and no check starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/share_block.h"
#include "sim/simulated_sensor.h"
#include "support/child_process.h"
#include "support/stored_calibration.h"

namespace padlink::test {
namespace {

namespace fs = std::filesystem;

struct RawValue {
    int value;
    const char* refusal;  // the person's line
};

class CheckSignalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The block's name is the system's one: a driver of another test run must end first.
        bool free = WaitFor(
            [] {
                RemoveStaleShareBlock();
                return ReadShareBlockCopy().empty();
            },
            30000);
        if (!free) GTEST_SKIP() << "/ScwMapFile stays in use by another process";
        dir_ = MakeTempDir();
        fs::create_directories(dir_ + "/cfg");
        fs::create_directories(dir_ + "/run");
        const fs::path settings = fs::path(PADLINK_SOURCE_DIR) / "packaging" / "settings";
        std::string hw = ReadFileText((settings / "HW.txt").string());
        size_t beep = hw.find("BeepOn 1.0");
        if (beep != std::string::npos) hw.replace(beep, 10, "BeepOn 0.0");
        WriteFileText(dir_ + "/cfg/HW.txt", hw);
        fs::copy_file(settings / "cam.dat", dir_ + "/cfg/cam.dat");
        fs::copy_file(settings / "Product_Def.dat.example", dir_ + "/cfg/Product_Def.dat");
        env_ = {"XDG_RUNTIME_DIR=" + dir_ + "/run", "DISPLAY="};
    }

    void TearDown() override {
        for (auto* child : {driver_.get(), sim_.get()}) {
            if (child == nullptr) continue;
            child->Signal(SIGKILL);
            child->WaitExit(5000, nullptr);
        }
        if (!dir_.empty() && !HasFailure()) {
            std::error_code ignored;
            fs::remove_all(dir_, ignored);
        }
    }

    // padlink-sim with a calibrated flash and the driver against it, until the driver runs.
    bool StartCalibratedDriver() {
        std::string error;
        if (!sim::WriteFlashFile(dir_ + "/flash.bin", CalibratedFlash(), &error)) return false;
        sim_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{BuildDir() + "/padlink-sim", "--listen", "127.0.0.1:0",
                                     "--flash", dir_ + "/flash.bin", "--no-auto-cal"},
            env_, dir_ + "/sim.out", dir_ + "/sim.err");
        std::string port;
        WaitFor(
            [&] {
                const std::string first = ReadFileText(dir_ + "/sim.out");
                const size_t end = first.find('\n');
                const size_t colon = first.rfind(':', end);
                if (colon == std::string::npos || end == std::string::npos) return false;
                port = first.substr(colon + 1, end - colon - 1);
                return true;
            },
            5000);
        if (port.empty()) return false;
        driver_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{BuildDir() + "/padlink", "--sensor", "tcp:127.0.0.1:" + port,
                                     "--pointer", "none", "--trace", dir_ + "/driver.trace",
                                     "--config-dir", dir_ + "/cfg"},
            env_, dir_ + "/driver.out", dir_ + "/driver.err", dir_);
        return WaitFor(
            [] {
                return ShareInt(ReadShareBlockCopy(), offsetof(ShareBlock, DriverState)) == Running;
            },
            30000);
    }

    bool TraceHas(const std::string& text) {
        return ReadFileText(dir_ + "/driver.trace").find(text) != std::string::npos;
    }
    bool ErrHas(const std::string& line) {
        const std::vector<std::string> lines = SplitLines(ReadFileText(dir_ + "/driver.err"));
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // SIGUSR2 with `value`, as padlinkctl check sends it.
    bool AskForCheck(int value) {
        sigval carried{};
        carried.sival_int = value;
        return sigqueue(driver_->Pid(), SIGUSR2, carried) == 0;
    }

    std::string dir_;
    std::vector<std::string> env_;
    std::unique_ptr<ChildProcess> sim_;
    std::unique_ptr<ChildProcess> driver_;
};

// A negative value, and one with bits beyond the columns' byte that would read as 10 x 3 if they
// were cut off; then a grid padlinkctl sends, which is taken.
TEST_F(CheckSignalTest, OnlyAGridPadlinkctlWouldSendStartsACheck) {
    ASSERT_TRUE(StartCalibratedDriver()) << ReadFileText(dir_ + "/driver.err");
    const std::vector<RawValue> refused = {
        {-1,
         "padlink: warning: a check's grid must have 1 to 10 cells along each side; -1 x 255 is "
         "refused and nothing was checked"},
        {0x10A03,
         "padlink: warning: a check's grid must have 1 to 10 cells along each side; 266 x 3 is "
         "refused and nothing was checked"},
    };
    for (const RawValue& raw : refused) {
        // Ordinary signals are not queued: each is taken before the next is sent.
        ASSERT_TRUE(AskForCheck(raw.value));
        EXPECT_TRUE(WaitFor([&] { return ErrHas(raw.refusal); }, 10000))
            << raw.value << "\n"
            << ReadFileText(dir_ + "/driver.err");
    }
    ASSERT_TRUE(AskForCheck(2 * 256 + 1));
    ASSERT_TRUE(WaitFor([&] { return TraceHas(" debug Start check: "); }, 10000))
        << ReadFileText(dir_ + "/driver.err");
    const std::string trace = ReadFileText(dir_ + "/driver.trace");
    const size_t first = trace.find(" debug Start check: ");
    EXPECT_EQ(trace.compare(first, 29, " debug Start check: 2 points\n"), 0)
        << trace.substr(first, 40);
    EXPECT_EQ(trace.find(" debug Start check: ", first + 1), std::string::npos);
}

}  // namespace
}  // namespace padlink::test
