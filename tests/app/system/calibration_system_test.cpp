// The calibration between real programs: padlink against padlink-sim over TCP, a run asked for
// through the shared block, the pen's taps across the screen mapped back to where it touched,
// and the stored record read back by the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/share_block.h"
#include "support/child_process.h"

namespace padlink::test {
namespace {

constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;
// The grid asked for, and the margin divisor of its outer targets.
constexpr int kColumns = 5;
constexpr int kRows = 4;
constexpr int kSideSpace = 5;
// Frames the pen stays away before its first tap: longer than the frames the sensor sends before
// the run's targets (power-up to the first hold, the light check) plus those after the run until
// the driver runs again, so that every tap falls on the new calibration.
constexpr int kLeadFrames = 400;
constexpr int kTapFrames = 3;

struct Tap {
    double x, y;
};

// Test points spread over the area inside the outer targets: 11 columns by 6 rows.
std::vector<Tap> TapPoints() {
    const double left = (kScreenW / kColumns) / kSideSpace;
    const double top = (kScreenH / kRows) / kSideSpace;
    std::vector<Tap> taps;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 11; ++column) {
            taps.push_back({left + 24 + column * (kScreenW - 2 * left - 48) / 10,
                            top + 26 + row * (kScreenH - 2 * top - 52) / 5});
        }
    }
    return taps;
}

// The centres of the grid's cells, where padlinkctl check shows its targets: 4 columns by 3 rows
// between the outer targets (x 76 to 1844, y 54 to 1026).
std::vector<Tap> CellCentres() {
    std::vector<Tap> centres;
    for (double y : {216.0, 540.0, 864.0})
        for (double x : {297.0, 739.0, 1181.0, 1623.0}) centres.push_back({x, y});
    return centres;
}

// What padlinkctl check --json gives for each point: the target and its error.
struct Checked {
    int x, y;
    double error;
};
std::vector<Checked> CheckedPoints(const std::string& json) {
    std::vector<Checked> points;
    for (size_t at = json.find("{\"target\": ["); at != std::string::npos;
         at = json.find("{\"target\": [", at + 1)) {
        Checked c{};
        double mx = 0.0;
        double my = 0.0;
        if (std::sscanf(json.c_str() + at,
                        "{\"target\": [%d, %d], \"mapped\": [%lf, %lf], \"error\": %lf", &c.x, &c.y,
                        &mx, &my, &c.error) == 5)
            points.push_back(c);
    }
    return points;
}

std::string PenScript(const std::vector<Tap>& taps) {
    std::string script = "lift " + std::to_string(kLeadFrames) + "\n";
    char line[64];
    for (const Tap& tap : taps) {
        std::snprintf(line, sizeof line, "tap %.0f %.0f %d\n", tap.x, tap.y, kTapFrames);
        script += line;
    }
    return script;
}

// HW.txt of the test: the sensor's ids, no tones, no margin beyond the screen.
std::string HwText() {
    const char* rows[][2] = {
        {"R_Start", "200"}, {"H", "1239"},        {"R_Mode", "22"},      {"BuffThr", "88"},
        {"R", "0"},         {"bwuse", "0"},       {"maxW", "16"},        {"PreSet", "0"},
        {"V", "0"},         {"Side", "0"},        {"CalAlg", "0"},       {"dL", "0"},
        {"dR", "0"},        {"dT", "0"},          {"dB", "0"},           {"maxOn", "0"},
        {"BeepOn", "0"},    {"DotOn", "1"},       {"spX", "0"},          {"spY", "0"},
        {"moveThr", "0"},   {"Spare22", "0"},     {"VInfo", "0"},        {"Bar", "1"},
        {"HoldMode", "0"},  {"SignKMode", "0"},   {"Spare27", "0"},      {"Spare28", "0"},
        {"Spare29", "0"},   {"vendorID", "1209"}, {"productID", "0001"},
    };
    std::string text;
    for (const auto& row : rows) text += std::string(row[0]) + " " + row[1] + "\n";
    return text;
}

// The shared block as the companion maps it: read and write, without taking its lock.
class MappedShareBlock {
  public:
    MappedShareBlock() {
        int fd = shm_open(ShareBlockShmName().c_str(), O_RDWR, 0);
        if (fd < 0) return;
        void* at = mmap(nullptr, kShareBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (at != MAP_FAILED) block_ = static_cast<ShareBlock*>(at);
    }
    ~MappedShareBlock() {
        if (block_ != nullptr) munmap(block_, kShareBlockSize);
    }
    MappedShareBlock(const MappedShareBlock&) = delete;
    MappedShareBlock& operator=(const MappedShareBlock&) = delete;

    ShareBlock* operator->() { return block_; }
    bool Mapped() const { return block_ != nullptr; }

  private:
    ShareBlock* block_ = nullptr;
};

int32_t DriverStateNow() {
    return ShareInt(ReadShareBlockCopy(), offsetof(ShareBlock, DriverState));
}

int CountLines(const std::string& path, const std::string& ending) {
    int n = 0;
    for (const std::string& line : SplitLines(ReadFileText(path)))
        n += line.size() >= ending.size() &&
             line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
    return n;
}

// Each press after the line `after`: the pointer position of the move that comes with it, in
// pixels (mouse coordinates run from 0 to 65535 across the screen).
std::vector<Tap> PressesAfter(const std::string& tracePath, const std::string& after) {
    std::vector<Tap> presses;
    bool started = false;
    double x = -1.0;
    double y = -1.0;
    for (const std::string& line : SplitLines(ReadFileText(tracePath))) {
        if (!started) {
            started = line.size() >= after.size() &&
                      line.compare(line.size() - after.size(), after.size(), after) == 0;
            continue;
        }
        long ms = 0;
        int dx = 0;
        int dy = 0;
        if (std::sscanf(line.c_str(), "%ld mouse 0x8001 %d %d", &ms, &dx, &dy) == 3) {
            x = dx * static_cast<double>(kScreenW) / 65535.0;
            y = dy * static_cast<double>(kScreenH) / 65535.0;
        } else if (line.find(" mouse 0x0002 ") != std::string::npos) {
            presses.push_back({x, y});
        }
    }
    return presses;
}

class CalibrationSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Another driver's block would take this driver's requests (and this test would disturb
        // that driver): wait until no process holds one.
        bool free = WaitFor(
            [] {
                RemoveStaleShareBlock();
                return !std::filesystem::exists("/dev/shm" + ShareBlockShmName());
            },
            60000);
        if (!free) GTEST_SKIP() << "another process holds /ScwMapFile";
        dir_ = MakeTempDir();
        for (const char* sub : {"work", "sim-run", "run1", "run2"})
            std::filesystem::create_directories(dir_ + "/" + sub);
        WriteFileText(dir_ + "/HW.txt", HwText());
    }

    // Starts padlink-sim on a free port; returns the port, 0 when it did not come up. Its
    // runtime folder is its own unless given (the driver's, to serve the driver's window).
    int StartSim(const std::vector<std::string>& extra, const std::string& runtime = "sim-run") {
        std::vector<std::string> argv = {BuildDir() + "/padlink-sim", "--listen", "127.0.0.1:0",
                                         "--flash", dir_ + "/flash.bin"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        const std::string out = dir_ + "/sim" + std::to_string(++sims_) + ".out";
        sim_ = std::make_unique<ChildProcess>(
            argv, std::vector<std::string>{"XDG_RUNTIME_DIR=" + dir_ + "/" + runtime}, out,
            dir_ + "/sim" + std::to_string(sims_) + ".err");
        int port = 0;
        WaitFor(
            [&] {
                return std::sscanf(ReadFileText(out).c_str(), "listening on 127.0.0.1:%d", &port) ==
                       1;
            },
            10000);
        return port;
    }
    void StopSim() {
        sim_->Signal(SIGTERM);
        sim_->WaitExit(5000, nullptr);
        sim_.reset();
    }

    std::unique_ptr<ChildProcess> StartDriver(int port, const std::string& name) {
        std::vector<std::string> argv = {BuildDir() + "/padlink",
                                         "--sensor",
                                         "tcp:127.0.0.1:" + std::to_string(port),
                                         "--pointer",
                                         "none",
                                         "--trace",
                                         dir_ + "/" + name + ".trace",
                                         "--config-dir",
                                         dir_};
        return std::make_unique<ChildProcess>(
            argv, std::vector<std::string>{"XDG_RUNTIME_DIR=" + dir_ + "/" + name, "DISPLAY="},
            dir_ + "/" + name + ".out", dir_ + "/" + name + ".err", dir_ + "/work");
    }
    static void StopDriver(ChildProcess& driver) {
        driver.Signal(SIGTERM);
        int code = -1;
        EXPECT_TRUE(driver.WaitExit(10000, &code));
        EXPECT_EQ(code, 0);
    }
    std::string Trace(const std::string& name) { return dir_ + "/" + name + ".trace"; }
    // A program built with a sanitizer reports there what it found.
    void ExpectNoSanitizerReport(const std::string& name) {
        const std::string err = ReadFileText(dir_ + "/" + name + ".err");
        for (const char* report : {"runtime error", "AddressSanitizer", "ThreadSanitizer"})
            EXPECT_EQ(err.find(report), std::string::npos) << name << ":\n" << err;
    }

    std::string dir_;
    int sims_ = 0;
    std::unique_ptr<ChildProcess> sim_;
};

TEST_F(CalibrationSystemTest,
       ARequestedRunMapsThePenBackToWhereItTouchedAndIsReadBackAtTheNextStart) {
    // The taps across the screen, then at the centres of the grid's cells, which the check below
    // measures too.
    std::vector<Tap> taps = TapPoints();
    const std::vector<Tap> centres = CellCentres();
    taps.insert(taps.end(), centres.begin(), centres.end());
    WriteFileText(dir_ + "/pen.txt", PenScript(taps));
    // The pen serves the driver's calibration window and touches each target it is shown there,
    // with a steady hand, so that the check's captures are the script's taps.
    const int port =
        StartSim({"--cal-window", "--tremor", "0", "--script", dir_ + "/pen.txt"}, "run1");
    ASSERT_NE(port, 0) << ReadFileText(dir_ + "/sim1.err");

    // A sensor that has never been calibrated: the start ends running without tables.
    std::unique_ptr<ChildProcess> driver = StartDriver(port, "run1");
    ASSERT_TRUE(WaitFor([] { return DriverStateNow() == Running; }, 30000))
        << ReadFileText(Trace("run1"));
    ASSERT_EQ(CountLines(Trace("run1"), " debug GlidexHID running stand alone!"), 1)
        << "the driver did not create its own block";
    if (CountLines(Trace("run1"), " debug scrX=1920 scrY=1080, sideSpace=5 -2\\n") != 1)
        GTEST_SKIP() << "the driver's screen is not 1920 x 1080";

    // The companion's request: the grid first, the flag last.
    {
        MappedShareBlock block;
        ASSERT_TRUE(block.Mapped());
        ShareStore(block->refNx, kColumns);
        ShareStore(block->refNy, kRows);
        ShareStore(block->sideSpace, kSideSpace);
        ShareStore(block->CalibF, 1);
    }
    const std::string running = " debug System running ......";
    ASSERT_TRUE(WaitFor([&] { return CountLines(Trace("run1"), running) == 2; }, 90000))
        << ReadFileText(Trace("run1"));
    EXPECT_EQ(DriverStateNow(), Running);
    EXPECT_EQ(CountLines(Trace("run1"), " debug UpCal =1"), 1);
    EXPECT_EQ(CountLines(Trace("run1"), " circle 76 54 green"), 1);

    // The taps, on the new calibration.
    ASSERT_TRUE(
        WaitFor([&] { return PressesAfter(Trace("run1"), running).size() >= taps.size(); }, 60000));
    std::vector<Tap> presses = PressesAfter(Trace("run1"), running);
    ASSERT_EQ(presses.size(), taps.size()) << "taps before the run ended, or taps lost";
    double sum = 0.0;
    double worst = 0.0;
    size_t worstAt = 0;
    for (size_t k = 0; k < taps.size(); ++k) {
        const double error = std::hypot(presses[k].x - taps[k].x, presses[k].y - taps[k].y);
        sum += error;
        if (error > worst) worst = error, worstAt = k;
    }
    const double mean = sum / static_cast<double>(taps.size());
    std::printf("pointer error over %zu taps: mean %.2f px, max %.2f px (tap at %.0f, %.0f)\n",
                taps.size(), mean, worst, taps[worstAt].x, taps[worstAt].y);
    RecordProperty("mean_error_px", std::to_string(mean));
    RecordProperty("max_error_px", std::to_string(worst));
    EXPECT_LE(worst, 3.0);

    // padlinkctl check at the centres of the cells: the errors it reports are those the taps
    // at the same points show, point by point.
    std::unique_ptr<ChildProcess> check = std::make_unique<ChildProcess>(
        std::vector<std::string>{BuildDir() + "/padlinkctl", "check", "--json", "--timeout", "60"},
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + dir_ + "/run1"}, dir_ + "/check.out",
        dir_ + "/check.err");
    int checked = -1;
    ASSERT_TRUE(check->WaitExit(70000, &checked));
    ASSERT_EQ(checked, 0) << ReadFileText(dir_ + "/check.err");
    const std::vector<Checked> points = CheckedPoints(ReadFileText(dir_ + "/check.out"));
    ASSERT_EQ(points.size(), centres.size()) << ReadFileText(dir_ + "/check.out");
    for (size_t k = 0; k < centres.size(); ++k) {
        EXPECT_EQ(points[k].x, centres[k].x) << "point " << k;
        EXPECT_EQ(points[k].y, centres[k].y) << "point " << k;
        const Tap& pressed = presses[TapPoints().size() + k];
        const double tapped = std::hypot(pressed.x - centres[k].x, pressed.y - centres[k].y);
        EXPECT_NEAR(points[k].error, tapped, 0.3) << "point " << k;
    }
    StopDriver(*driver);
    StopSim();
    ExpectNoSanitizerReport("run1");
    ExpectNoSanitizerReport("sim1");

    // The next start, on a sensor that only has its flash: the stored record is read back.
    const int again = StartSim({"--no-auto-cal"});
    ASSERT_NE(again, 0) << ReadFileText(dir_ + "/sim2.err");
    driver = StartDriver(again, "run2");
    ASSERT_TRUE(WaitFor([&] { return CountLines(Trace("run2"), running) == 1; }, 30000))
        << ReadFileText(Trace("run2"));
    EXPECT_NE(ReadFileText(dir_ + "/run2.out").find("Channel ok\n"), std::string::npos);
    const std::string trace = ReadFileText(Trace("run2"));
    EXPECT_NE(trace.find("RefNxB=5, RefNyB=4, sideSpace=5"), std::string::npos);
    EXPECT_EQ(trace.find("refN error!"), std::string::npos);
    EXPECT_EQ(trace.find("Calibration data channel seems incorrect"), std::string::npos);
    StopDriver(*driver);
    StopSim();
    ExpectNoSanitizerReport("run2");
}

}  // namespace
}  // namespace padlink::test
