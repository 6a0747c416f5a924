// The built padlink against padlink-sim over TCP, in real time: every start and every end of the
// driver, watched through its trace, its standard output and the one shared block "ScwMapFile".
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/share_block.h"
#include "platform/exit_codes.h"
#include "sim/simulated_sensor.h"
#include "support/child_process.h"
#include "support/stored_calibration.h"

namespace padlink::test {
namespace {

namespace fs = std::filesystem;

const char* const kRejectedText =
    "Calibration data channel seems incorrect. \nPlease do Calibration or try to restart the "
    "program...\n";

// The settings that come with the sources.
fs::path SourceSettings() {
    return fs::path(PADLINK_SOURCE_DIR) / "packaging" / "settings";
}

// A local TCP port that nobody listens on (it was free a moment ago).
std::string UnusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return std::to_string(ntohs(addr.sin_port));
}

// The companion's section, created by this test before the driver starts and held (by the same
// shared lock the driver takes) until the test ends.
class CompanionSection {
  public:
    CompanionSection() {
        fd_ = shm_open(ShareBlockShmName().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0 || ftruncate(fd_, kShareBlockSize) != 0 || flock(fd_, LOCK_SH) != 0) return;
        void* view = mmap(nullptr, kShareBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (view != MAP_FAILED) block_ = static_cast<ShareBlock*>(view);
    }
    ~CompanionSection() {
        if (block_ != nullptr) munmap(block_, kShareBlockSize);
        if (fd_ >= 0) close(fd_);
        shm_unlink(ShareBlockShmName().c_str());
    }
    CompanionSection(const CompanionSection&) = delete;
    CompanionSection& operator=(const CompanionSection&) = delete;

    ShareBlock* Block() { return block_; }

  private:
    int fd_ = -1;
    ShareBlock* block_ = nullptr;
};

class DriverProgramTest : public ::testing::Test {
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
        // Silent tones keep the tests short; the ids are those of the package.
        std::string hw = ReadFileText((SourceSettings() / "HW.txt").string());
        size_t beep = hw.find("BeepOn 1.0");
        if (beep != std::string::npos) hw.replace(beep, 10, "BeepOn 0.0");
        WriteFileText(dir_ + "/cfg/HW.txt", hw);
        fs::copy_file(SourceSettings() / "cam.dat", dir_ + "/cfg/cam.dat");
        env_ = {"XDG_RUNTIME_DIR=" + dir_ + "/run", "DISPLAY="};
    }

    void TearDown() override {
        StopSampler();
        if (blockFd_ >= 0) close(blockFd_);
        for (auto* child : {driver_.get(), sim_.get()}) {
            if (child == nullptr) continue;
            child->Signal(SIGKILL);
            child->WaitExit(5000, nullptr);
        }
        // Traces and outputs stay behind only when they may tell why a test failed.
        if (!dir_.empty() && !HasFailure()) {
            std::error_code ignored;
            fs::remove_all(dir_, ignored);
        }
    }

    // Starts padlink-sim on a free port with `args`; its port, empty when it did not listen.
    std::string StartSim(std::vector<std::string> args) {
        std::vector<std::string> argv = {BuildDir() + "/padlink-sim", "--listen", "127.0.0.1:0"};
        argv.insert(argv.end(), args.begin(), args.end());
        sim_ = std::make_unique<ChildProcess>(argv, env_, dir_ + "/sim.out", dir_ + "/sim.err");
        std::string port;
        WaitFor(
            [&] {
                std::string first = ReadFileText(dir_ + "/sim.out");
                size_t colon = first.rfind(':', first.find('\n'));
                size_t end = first.find('\n');
                if (colon == std::string::npos || end == std::string::npos) return false;
                port = first.substr(colon + 1, end - colon - 1);
                return true;
            },
            5000);
        return port;
    }

    // Starts padlink against the sensor at `port`, its trace, output and errors named `name`.
    std::unique_ptr<ChildProcess> StartDriver(const std::string& port,
                                              const std::string& name = "driver") {
        return StartDriverWith({"--sensor", "tcp:127.0.0.1:" + port, "--pointer", "none"}, env_,
                               name);
    }
    // Starts padlink with `args` (besides its trace and settings folder) in `env`.
    std::unique_ptr<ChildProcess> StartDriverWith(std::vector<std::string> args,
                                                  const std::vector<std::string>& env,
                                                  const std::string& name = "driver") {
        args.insert(args.begin(), BuildDir() + "/padlink");
        args.insert(args.end(), {"--trace", Path(name + ".trace"), "--config-dir", dir_ + "/cfg"});
        return std::make_unique<ChildProcess>(args, env, Path(name + ".out"), Path(name + ".err"),
                                              dir_);
    }
    // The driver's standard error, line by line.
    std::vector<std::string> ErrLines(const std::string& name = "driver") {
        return SplitLines(ReadFileText(Path(name + ".err")));
    }
    bool ErrHas(const std::string& line, const std::string& name = "driver") {
        std::vector<std::string> lines = ErrLines(name);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // The trace's events without their milliseconds, the report traffic left out.
    std::vector<std::string> Trace(const std::string& name = "driver") {
        std::vector<std::string> out;
        for (const std::string& line : SplitLines(ReadFileText(Path(name + ".trace")))) {
            std::string body = line.substr(line.find(' ') + 1);
            if (body.rfind("hid-", 0) != 0) out.push_back(body);
        }
        return out;
    }
    std::vector<std::string> TraceOf(const std::string& kind) {
        std::vector<std::string> out;
        for (const std::string& event : Trace())
            if (event.rfind(kind + " ", 0) == 0) out.push_back(event);
        return out;
    }
    bool Traced(const std::string& event) {
        std::vector<std::string> events = Trace();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // The last `n` events of the trace.
    std::vector<std::string> TraceTail(size_t n) {
        std::vector<std::string> events = Trace();
        if (events.size() > n) events.erase(events.begin(), events.end() - n);
        return events;
    }

    // The block of this test's driver: opened once it exists and kept open, so that what the
    // driver left there can still be read after it ended, whatever another test run does with
    // the name meanwhile.
    std::vector<uint8_t> BlockCopy() {
        int fd = blockFd_.load();
        if (fd < 0) {
            int opened = shm_open(ShareBlockShmName().c_str(), O_RDONLY | O_CLOEXEC, 0);
            if (opened < 0) return {};
            fd = -1;
            if (blockFd_.compare_exchange_strong(fd, opened)) {
                fd = opened;
            } else {
                close(opened);  // the other thread was first
            }
        }
        std::vector<uint8_t> block(kShareBlockSize, 0);
        if (pread(fd, block.data(), block.size(), 0) != static_cast<ssize_t>(block.size()))
            return {};
        return block;
    }

    // DriverState as the block shows it, sampled every 2 ms: each value once, in order.
    void StartSampler() {
        sampling_ = true;
        sampler_ = std::thread([this] {
            while (sampling_) {
                std::vector<uint8_t> block = BlockCopy();
                int32_t state = ShareInt(block, offsetof(ShareBlock, DriverState));
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (!block.empty() && state != 0 &&
                        (states_.empty() || states_.back() != state))
                        states_.push_back(state);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void StopSampler() {
        sampling_ = false;
        if (sampler_.joinable()) sampler_.join();
    }
    std::vector<int32_t> States() {
        std::lock_guard<std::mutex> lock(mutex_);
        return states_;
    }
    bool WaitForState(int32_t state, int timeoutMs) {
        return WaitFor(
            [&] {
                std::vector<int32_t> seen = States();
                return std::find(seen.begin(), seen.end(), state) != seen.end();
            },
            timeoutMs);
    }
    int32_t BlockField(size_t offset) { return ShareInt(BlockCopy(), offset); }

    // Waits for the driver's end; its exit code, or -1 when it did not end in time.
    int WaitDriverExit(int timeoutMs) {
        int code = -1;
        return driver_->WaitExit(timeoutMs, &code) ? code : -1;
    }

    std::string dir_;
    std::vector<std::string> env_;
    std::unique_ptr<ChildProcess> sim_;
    std::unique_ptr<ChildProcess> driver_;
    std::atomic<int> blockFd_{-1};
    std::thread sampler_;
    std::atomic<bool> sampling_{false};
    std::mutex mutex_;
    std::vector<int32_t> states_;
};

constexpr size_t kDriverState = offsetof(ShareBlock, DriverState);
constexpr size_t kLinkState = offsetof(ShareBlock, LinkState);
constexpr size_t kCalibF = offsetof(ShareBlock, CalibF);

TEST_F(DriverProgramTest, RefusedTcpSensorEndsAtOnceWithTheLowToneAndItsCode) {
    StartSampler();
    const std::string port = UnusedPort();
    driver_ = StartDriver(port);
    EXPECT_EQ(WaitDriverExit(10000), exit_code::kCannotConnect);

    EXPECT_EQ(TraceTail(4),
              (std::vector<std::string>{"debug vendorID=1209, productID=1", "tone 300 300 off",
                                        "debug GlidexHID Exit", "exit 5"}));
    EXPECT_TRUE(ErrHas("padlink: error: the sensor at 127.0.0.1:" + port +
                       " cannot be reached: Connection refused; is its server (such as "
                       "padlink-sim) running there?"))
        << ReadFileText(Path("driver.err"));
    EXPECT_FALSE(Traced("debug Connected!"));
    EXPECT_EQ(BlockField(kDriverState), -1);
    EXPECT_EQ(BlockField(kLinkState), -1);
}

struct FamilyCase {
    const char* name;
    const char* family;
    int cameraWrites;
    bool endBySigterm;  // else the server closes the connection
};

void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.name;
}

// A left-button event or an absolute move from the trace, the move as a fraction of the screen.
struct MouseLine {
    unsigned flags = 0;
    double x = 0.0;
    double y = 0.0;
};

std::vector<MouseLine> MouseLines(const std::vector<std::string>& events) {
    std::vector<MouseLine> out;
    for (const std::string& event : events) {
        MouseLine m;
        int dx = 0;
        int dy = 0;
        if (std::sscanf(event.c_str(), "mouse %x %d %d", &m.flags, &dx, &dy) != 3) continue;
        m.x = dx / 65535.0;
        m.y = dy / 65535.0;
        out.push_back(m);
    }
    return out;
}

class StoredRecordProgramTest : public DriverProgramTest,
                                public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(StoredRecordProgramTest, StartsRunsThePenAndEndsThroughCancel) {
    const FamilyCase& c = GetParam();
    std::string error;
    ASSERT_TRUE(sim::WriteFlashFile(Path("flash.bin"), CalibratedFlash(), &error)) << error;
    // The sensor runs for about half a second before it is held for start-up; the pen touches
    // the middle of the 1920 x 1080 screen a second after it runs again, then drags.
    WriteFileText(Path("pen.txt"), "lift 150\ntouch 960 540 20\ndrag 960 540 1300 700 40\n");
    std::string port =
        StartSim({"--family", c.family, "--flash", Path("flash.bin"), "--script", Path("pen.txt")});
    ASSERT_FALSE(port.empty()) << ReadFileText(Path("sim.err"));
    StartSampler();
    driver_ = StartDriver(port);

    ASSERT_TRUE(WaitFor([&] { return !TraceOf("mouse 0x0004").empty(); }, 30000))
        << ReadFileText(Path("driver.err"));

    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 3, 4, 9}));
    EXPECT_EQ(TraceOf("tone"),
              (std::vector<std::string>{"tone 300 800 on", "tone 800 200 off", "tone 800 200 off",
                                        "tone 800 200 off", "tone 1000 100 off"}));
    EXPECT_EQ(TraceOf("debug ->").size(), static_cast<size_t>(c.cameraWrites));
    EXPECT_TRUE(Traced("stdout Channel ok\\n"));
    EXPECT_EQ(ReadFileText(Path("driver.out")), "Channel ok\n");

    // One press near where the pen touched, moves along the drag, one release near its end.
    std::vector<MouseLine> mouse = MouseLines(Trace());
    auto down = std::find_if(mouse.begin(), mouse.end(), [](auto& m) { return m.flags == 0x2; });
    auto up = std::find_if(mouse.begin(), mouse.end(), [](auto& m) { return m.flags == 0x4; });
    ASSERT_NE(down, mouse.end());
    ASSERT_LT(down, up);
    EXPECT_EQ(std::count_if(mouse.begin(), mouse.end(), [](auto& m) { return m.flags == 0x2; }), 1);
    std::vector<MouseLine> moves;
    for (auto& m : mouse)
        if (m.flags == 0x8001) moves.push_back(m);
    ASSERT_GE(moves.size(), 10u);
    EXPECT_NEAR(moves.front().x, 960.0 / 1920, 0.01);
    EXPECT_NEAR(moves.front().y, 540.0 / 1080, 0.01);
    EXPECT_NEAR(moves.back().x, 1300.0 / 1920, 0.01);
    EXPECT_NEAR(moves.back().y, 700.0 / 1080, 0.01);

    if (c.endBySigterm) {
        driver_->Signal(SIGTERM);
    } else {
        sim_->Signal(SIGTERM);
    }
    EXPECT_EQ(WaitDriverExit(5000), 0);
    EXPECT_TRUE(Traced("tone 300 300 off"));
    EXPECT_EQ(TraceTail(2), (std::vector<std::string>{"debug GlidexHID Exit", "exit 0"}));
    EXPECT_EQ(BlockField(kDriverState), -1);
    EXPECT_EQ(BlockField(kLinkState), -1);
}

INSTANTIATE_TEST_SUITE_P(Families, StoredRecordProgramTest,
                         ::testing::Values(FamilyCase{"ZetoEndedBySigterm", "zeto", 8, true},
                                           FamilyCase{"MiraEndedByTheServer", "mira", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverProgramTest, BlankSensorIsToldToBeCalibratedAndStillRuns) {
    std::string port = StartSim({});
    ASSERT_FALSE(port.empty());
    StartSampler();
    driver_ = StartDriver(port);

    ASSERT_TRUE(WaitForState(9, 20000)) << ReadFileText(Path("driver.err"));
    ASSERT_TRUE(WaitFor([&] { return Traced("tone 1000 100 off"); }, 2000));

    EXPECT_EQ(ReadFileText(Path("driver.out")), kRejectedText);
    EXPECT_EQ(TraceOf("tone"), (std::vector<std::string>{"tone 300 800 on", "tone 800 200 off",
                                                         "tone 300 500 off", "tone 1000 100 off"}));
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 3, 4, 9}));

    // Without --verbose, on a terminal or a file, the person reads only the plain lines.
    std::vector<std::string> lines = ErrLines();
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("padlink: ", 0), 0u) << line;
    EXPECT_TRUE(
        ErrHas("padlink: started: sensor vid 0x1209 pid 0x0001, Zeto family, type 0x41, "
               "version 2"));
    EXPECT_TRUE(ErrHas(
        "padlink: warning: the sensor holds no usable calibration: run `padlinkctl calibrate`"));
    EXPECT_TRUE(
        ErrHas("padlink: warning: no X display and no connected DRM screen: the screen is "
               "taken to be 1920 x 1080; start the driver in the graphical session "
               "(DISPLAY)"));

    driver_->Signal(SIGTERM);
    EXPECT_EQ(WaitDriverExit(5000), exit_code::kOk);
    EXPECT_EQ(ErrLines().back(), "padlink: stopped by SIGTERM");
}

// The failures of start-up that the person can meet, each with its code and its line. Under the
// journal (JOURNAL_STREAM names standard error) every line carries its priority, debug lines too.
struct FailureCase {
    const char* name;
    std::vector<std::string> sim;  // padlink-sim's options; empty: no simulated sensor
    std::vector<std::string> args;
    bool journal;
    int code;
    std::vector<std::string> lines;  // among the lines of standard error
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class StartFailureTest : public DriverProgramTest,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartFailureTest, EndsWithItsCodeAndSaysWhy) {
    const FailureCase& c = GetParam();
    std::vector<std::string> args = c.args;
    if (!c.sim.empty()) {
        std::string port = StartSim(c.sim);
        ASSERT_FALSE(port.empty());
        args.insert(args.end(), {"--sensor", "tcp:127.0.0.1:" + port});
    }
    std::vector<std::string> env = env_;
    if (c.journal) {
        // The journal's stream is standard error's file itself: its device and inode.
        WriteFileText(Path("driver.err"), "");
        struct stat st {};
        ASSERT_EQ(stat(Path("driver.err").c_str(), &st), 0);
        env.push_back("JOURNAL_STREAM=" + std::to_string(st.st_dev) + ":" +
                      std::to_string(st.st_ino));
    }
    driver_ = StartDriverWith(args, env);
    EXPECT_EQ(WaitDriverExit(20000), c.code);

    std::string settings = dir_ + "/cfg/HW.txt";
    std::vector<std::string> wanted;
    for (std::string line : c.lines) {
        size_t at = line.find("CFG");
        if (at != std::string::npos) line.replace(at, 3, settings);
        wanted.push_back(line);
    }
    const std::string err = ReadFileText(Path("driver.err"));
    EXPECT_THAT(SplitLines(err), ::testing::IsSupersetOf(wanted)) << err;
    if (!c.journal) {
        for (const std::string& line : SplitLines(err))
            EXPECT_EQ(line.rfind("padlink: ", 0), 0u) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartFailureTest,
    ::testing::Values(
        FailureCase{"HidWithoutTheSensor",
                    {},
                    {"--sensor", "hid", "--pointer", "none"},
                    false,
                    exit_code::kNoSensor,
                    {"padlink: error: no sensor with vendor id 0x1209 and product id 0x0001 is "
                     "plugged in (the ids of CFG); plug the sensor in, or copy the system HW.txt "
                     "and change its last two values, vendorID and productID, to the sensor's "
                     "ids"}},
        FailureCase{"HidWithoutTheSensorUnderTheJournal",
                    {},
                    {"--sensor", "hid", "--pointer", "none"},
                    true,
                    exit_code::kNoSensor,
                    {"<7>vendorID=1209, productID=1", "<6>reading HW.txt from CFG",
                     "<3>no sensor with vendor id 0x1209 and product id 0x0001 is plugged in "
                     "(the ids of CFG); plug the sensor in, or copy the system HW.txt and change "
                     "its last two values, vendorID and productID, to the sensor's ids",
                     "<7>GlidexHID Exit"}},
        FailureCase{"SilentSensor",
                    {"--silent"},
                    {"--pointer", "none"},
                    false,
                    exit_code::kSilentSensor,
                    {"padlink: error: the sensor does not answer; unplug it and plug it in "
                     "again, then start the driver again"}},
        FailureCase{"XtestWithoutADisplay",
                    {},
                    {"--sensor", "hid", "--pointer", "xtest"},
                    false,
                    exit_code::kNoDisplay,
                    {"padlink: error: --pointer xtest needs an X display with XTest, and none "
                     "is reachable (DISPLAY is not set); the driver ends"}},
        // A pen script that cannot be used is the command line's fault, not a missing sensor.
        FailureCase{"MissingPenScript",
                    {},
                    {"--simulate=/nonexistent.txt"},
                    false,
                    exit_code::kBadCommandLine,
                    {"padlink: cannot open the pen script /nonexistent.txt: No such file or "
                     "directory"}},
        FailureCase{"PenScriptWithAnError",
                    {},
                    {"--simulate=" PADLINK_SOURCE_DIR "/packaging/settings/HW.txt"},
                    false,
                    exit_code::kBadCommandLine,
                    {"padlink: the pen script " PADLINK_SOURCE_DIR
                     "/packaging/settings/HW.txt cannot be used: line 1: unknown command "
                     "'R_Start'"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverProgramTest, UnidentifiedTypeEndsTheDriverAtStateTwo) {
    std::string port = StartSim({"--garble=type"});
    ASSERT_FALSE(port.empty());
    StartSampler();
    driver_ = StartDriver(port);

    EXPECT_EQ(WaitDriverExit(20000), exit_code::kUnknownType);
    EXPECT_EQ(TraceTail(2), (std::vector<std::string>{"debug GlidexHID Exit", "exit 7"}));
    EXPECT_FALSE(Traced("debug Data reading error -- exit! "));
    EXPECT_TRUE(
        ErrHas("padlink: error: the sensor's type is unknown: it answered the type query "
               "with no type the driver knows, so it is not driven"))
        << ReadFileText(Path("driver.err"));
    StopSampler();
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(BlockField(kDriverState), 2);
}

// A second driver of the user tells its instance apart first: it says in one line which
// driver runs, and ends with 0 before it opens anything (no trace, no pointer, no block).
TEST_F(DriverProgramTest, SecondInstanceSaysWhichDriverRunsAndEndsAtOnce) {
    std::string port = StartSim({});
    ASSERT_FALSE(port.empty());
    StartSampler();
    driver_ = StartDriver(port);
    ASSERT_TRUE(WaitForState(2, 10000));

    std::unique_ptr<ChildProcess> second =
        StartDriverWith({"--sensor", "tcp:127.0.0.1:" + port, "--pointer", "auto"}, env_, "second");
    int code = -1;
    ASSERT_TRUE(second->WaitExit(3000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileText(Path("second.out")), "");
    EXPECT_EQ(ReadFileText(Path("second.err")), "padlink: this user's driver already runs (pid " +
                                                    std::to_string(driver_->Pid()) +
                                                    "); this one ends\n");
    EXPECT_FALSE(fs::exists(Path("second.trace")));
    // The first goes on undisturbed.
    EXPECT_TRUE(driver_->Running());
    EXPECT_NE(BlockField(kDriverState), -1);
}

// Another user who makes this user's block first (open to all, and held) gets nothing: the
// driver refuses it with a line that names it, makes no use of it and ends as it does when it
// cannot make a block; padlinkctl does not use it either.
TEST_F(DriverProgramTest, AnotherUsersBlockOfOurNameIsRefusedAndLeftUntouched) {
    if (getuid() != 0) GTEST_SKIP() << "only root can make a block as another user";
    constexpr uid_t kIntruder = 65534;
    const std::string shm = ShareBlockShmName();
    int ready[2];
    int release[2];
    // Not inherited by the programs started below, which would keep the release open.
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(release, O_CLOEXEC), 0);
    const pid_t intruder = fork();
    if (intruder == 0) {
        close(ready[0]);
        close(release[1]);
        umask(0);
        if (setgid(kIntruder) != 0 || setuid(kIntruder) != 0) _exit(2);
        const int fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd < 0 || ftruncate(fd, kShareBlockSize) != 0 || flock(fd, LOCK_SH) != 0) _exit(3);
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(4);
        while (read(release[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char byte = 0;
    const bool made = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    auto cleanUp = [&] {
        close(release[1]);
        waitpid(intruder, nullptr, 0);
        shm_unlink(shm.c_str());
    };
    if (!made) cleanUp();
    ASSERT_TRUE(made) << "the other user could not make the block";

    const std::string refusal = "the shared block /dev/shm" + shm +
                                " belongs to another user (uid 65534); it is not used: remove it "
                                "(as its owner or as root), then start the driver again";
    std::string port = StartSim({});
    driver_ = StartDriver(port);
    const int code = WaitDriverExit(10000);
    std::vector<uint8_t> left(kShareBlockSize, 0xFF);
    const int fd = open(("/dev/shm" + shm).c_str(), O_RDONLY | O_CLOEXEC);
    const bool read =
        fd >= 0 && pread(fd, left.data(), left.size(), 0) == static_cast<ssize_t>(left.size());
    if (fd >= 0) close(fd);
    ChildProcess ctl({BuildDir() + "/padlinkctl", "status"}, env_, Path("ctl.out"), Path("ctl.err"),
                     dir_);
    int ctlCode = -1;
    const bool ctlEnded = ctl.WaitExit(10000, &ctlCode);
    cleanUp();

    EXPECT_EQ(code, exit_code::kFailed);
    // Said once, though both the open and the create met it.
    const std::vector<std::string> lines = ErrLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "padlink: error: " + refusal), 1)
        << ReadFileText(Path("driver.err"));
    EXPECT_TRUE(ErrHas("padlink: error: the shared status block cannot be made; the driver ends"));
    ASSERT_TRUE(read);
    EXPECT_EQ(left, std::vector<uint8_t>(kShareBlockSize, 0)) << "the driver wrote into it";
    EXPECT_FALSE(Traced("debug Connected!"));
    ASSERT_TRUE(ctlEnded);
    EXPECT_EQ(ctlCode, 1);
    EXPECT_EQ(ReadFileText(Path("ctl.err")), "padlinkctl: " + refusal + "\n");
}

TEST_F(DriverProgramTest, PendingRequestOfTheCompanionStartsACalibrationAfterStartUp) {
    CompanionSection companion;
    ShareBlock* block = companion.Block();
    ASSERT_NE(block, nullptr);
    ShareStore(block->refNx, 4);
    ShareStore(block->refNy, 3);
    ShareStore(block->sideSpace, 5);
    ShareStore(block->CalibF, 1);
    std::string error;
    ASSERT_TRUE(sim::WriteFlashFile(Path("flash.bin"), CalibratedFlash(), &error)) << error;
    std::string port = StartSim({"--flash", Path("flash.bin")});
    ASSERT_FALSE(port.empty());
    StartSampler();
    driver_ = StartDriver(port);

    ASSERT_TRUE(WaitForState(5, 20000)) << ReadFileText(Path("driver.err"));
    ASSERT_TRUE(WaitFor([&] { return Traced("debug Start calibration  ------------ "); }, 5000));

    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ShareLoad(block->CalibF), 0);
    EXPECT_TRUE(Traced("debug USB: Data file ok."));
    EXPECT_FALSE(Traced("debug Kestrel: can't open data file!"));
    // Start-up ended before the stored record was read.
    std::vector<std::string> events = Trace();
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const std::string& event) {
        return event.rfind("debug DownCal=", 0) == 0;
    }));
    EXPECT_TRUE(Traced("debug Calibrate a ------------------------\\n"));

    driver_->Signal(SIGTERM);
    EXPECT_EQ(WaitDriverExit(5000), 0);
    EXPECT_EQ(ShareLoad(block->DriverState), -1);
}

// SIGUSR2 values for a check, as padlinkctl check sends it: a negative value, and one with bits
// beyond the columns' byte that would read as 10 x 3 if they were cut off, are refused; then a
// grid padlinkctl sends is taken.
TEST_F(DriverProgramTest, OnlyACheckGridPadlinkctlWouldSendStartsACheck) {
    std::string error;
    ASSERT_TRUE(sim::WriteFlashFile(Path("flash.bin"), CalibratedFlash(), &error)) << error;
    std::string port = StartSim({"--flash", Path("flash.bin"), "--no-auto-cal"});
    ASSERT_FALSE(port.empty()) << ReadFileText(Path("sim.err"));
    driver_ = StartDriver(port);
    ASSERT_TRUE(WaitFor(
        [] { return ShareInt(ReadShareBlockCopy(), offsetof(ShareBlock, DriverState)) == Running; },
        30000))
        << ReadFileText(Path("driver.err"));
    const auto askForCheck = [&](int value) {
        sigval carried{};
        carried.sival_int = value;
        return sigqueue(driver_->Pid(), SIGUSR2, carried) == 0;
    };
    const std::vector<std::pair<int, std::string>> refused = {
        {-1,
         "padlink: warning: a check's grid must have 1 to 10 cells along each side; -1 x 255 is "
         "refused and nothing was checked"},
        {0x10A03,
         "padlink: warning: a check's grid must have 1 to 10 cells along each side; 266 x 3 is "
         "refused and nothing was checked"},
    };
    for (const auto& [value, refusal] : refused) {
        // Ordinary signals are not queued: each is taken before the next is sent.
        ASSERT_TRUE(askForCheck(value));
        EXPECT_TRUE(WaitFor([&] { return ErrHas(refusal); }, 10000))
            << value << "\n"
            << ReadFileText(Path("driver.err"));
    }
    ASSERT_TRUE(askForCheck(2 * 256 + 1));
    ASSERT_TRUE(WaitFor([&] { return !TraceOf("debug Start check:").empty(); }, 10000))
        << ReadFileText(Path("driver.err"));
    EXPECT_EQ(TraceOf("debug Start check:"),
              (std::vector<std::string>{"debug Start check: 2 points"}));
}

}  // namespace
}  // namespace padlink::test
