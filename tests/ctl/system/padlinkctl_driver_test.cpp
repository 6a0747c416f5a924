// padlinkctl against the running driver and the simulated sensor: status in both forms, and a
// calibration asked for with calibrate --wait while targets serves the calibration window.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/simulated_sensor.h"
#include "support/child_process.h"
#include "support/stored_calibration.h"

namespace padlink::test {
namespace {

namespace fs = std::filesystem;

// The settings that come with the sources.
fs::path SourceSettings() {
    return fs::path(PADLINK_SOURCE_DIR) / "packaging" / "settings";
}

class PadlinkctlDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RemoveStaleShareBlock();
        if (!ReadShareBlockCopy().empty()) GTEST_SKIP() << "/ScwMapFile is in use";
        dir_ = MakeTempDir();
        fs::create_directories(dir_ + "/cfg");
        fs::create_directories(dir_ + "/run");
        fs::copy_file(SourceSettings() / "HW.txt", dir_ + "/cfg/HW.txt");
        fs::copy_file(SourceSettings() / "cam.dat", dir_ + "/cfg/cam.dat");
        fs::copy_file(SourceSettings() / "Product_Def.dat.example", dir_ + "/cfg/Product_Def.dat");
        env_ = {"XDG_RUNTIME_DIR=" + dir_ + "/run", "DISPLAY="};
    }

    void TearDown() override {
        if (driver_) {
            driver_->Signal(SIGTERM);
            driver_->WaitExit(5000, nullptr);
        }
    }

    std::unique_ptr<ChildProcess> Ctl(const std::vector<std::string>& args,
                                      const std::string& name) {
        std::vector<std::string> argv = {BuildDir() + "/padlinkctl"};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>(argv, env_, dir_ + "/" + name + ".out",
                                              dir_ + "/" + name + ".err", dir_);
    }

    // Runs padlinkctl to its end; its exit code, with its output in `out`.
    int RunCtl(const std::vector<std::string>& args, std::string* out, int timeoutMs = 10000) {
        auto child = Ctl(args, "ctl");
        int code = -1;
        if (!child->WaitExit(timeoutMs, &code)) return -1;
        if (out != nullptr) *out = ReadFileText(dir_ + "/ctl.out");
        return code;
    }

    // padlink-sim with `simOptions` besides its address, and the driver with its debug lines
    // and `driverOptions`.
    bool StartSensorAndDriver(const std::vector<std::string>& simOptions = {"--grid", "4x3:5"},
                              const std::vector<std::string>& driverOptions = {}) {
        std::vector<std::string> simArgv = {BuildDir() + "/padlink-sim", "--listen", "127.0.0.1:0"};
        simArgv.insert(simArgv.end(), simOptions.begin(), simOptions.end());
        sim_ = std::make_unique<ChildProcess>(simArgv, env_, dir_ + "/sim.out", dir_ + "/sim.err",
                                              dir_);
        std::string port;
        bool listening = WaitFor(
            [&] {
                std::string first = ReadFileText(dir_ + "/sim.out");
                size_t colon = first.find(':');
                size_t end = first.find('\n');
                if (colon == std::string::npos || end == std::string::npos) return false;
                port = first.substr(colon + 1, end - colon - 1);
                return true;
            },
            5000);
        if (!listening) return false;
        std::vector<std::string> driverArgv = {BuildDir() + "/padlink",
                                               "--sensor",
                                               "tcp:127.0.0.1:" + port,
                                               "--pointer",
                                               "none",
                                               "--config-dir",
                                               dir_ + "/cfg",
                                               "-v"};
        driverArgv.insert(driverArgv.end(), driverOptions.begin(), driverOptions.end());
        driver_ = std::make_unique<ChildProcess>(driverArgv, env_, dir_ + "/driver.out",
                                                 dir_ + "/driver.err", dir_);
        return WaitFor(
            [&] {
                std::string json;
                return RunCtl({"status", "--json"}, &json) == 0 &&
                       json.find("\"DriverState\": 9,") != std::string::npos;
            },
            30000);
    }

    std::string dir_;
    std::vector<std::string> env_;
    std::unique_ptr<ChildProcess> sim_;
    std::unique_ptr<ChildProcess> driver_;
};

TEST_F(PadlinkctlDriverTest, StatusAndACalibrationRunWithTheTargetsWindow) {
    ASSERT_TRUE(StartSensorAndDriver()) << ReadFileText(dir_ + "/driver.err");

    std::string text;
    ASSERT_EQ(RunCtl({"status"}, &text), 0);
    EXPECT_NE(text.find("driver   Running (9)\nlink     connected (1)\n"
                        "sensor   type 0x41, version 2, Zeto family\n"),
              std::string::npos)
        << text;
    std::string json;
    ASSERT_EQ(RunCtl({"status", "--json"}, &json), 0);
    EXPECT_NE(json.find("\"Type\": 65, \"Ver\": 2, \"family\": \"Zeto\""), std::string::npos)
        << json;

    std::string socket = dir_ + "/run/SCWCAL_WINDOW";
    auto targets = Ctl({"targets", "--no-window"}, "targets");
    ASSERT_TRUE(WaitFor([&] { return access(socket.c_str(), F_OK) == 0; }, 5000));

    // The simulated pen answers the 4 x 3 targets on its own, at a person's pace.
    std::string progress;
    EXPECT_EQ(
        RunCtl({"calibrate", "--grid", "4x3", "--side-space", "5", "--wait", "--timeout", "120"},
               &progress, 150000),
        0)
        << progress << ReadFileText(dir_ + "/ctl.err");
    EXPECT_NE(progress.find("calibration done, the driver is running"), std::string::npos);

    int code = -1;
    ASSERT_TRUE(targets->WaitExit(10000, &code));
    EXPECT_EQ(code, 0);
    std::vector<std::string> lines = SplitLines(ReadFileText(dir_ + "/targets.out"));
    ASSERT_EQ(lines.size(), 16u) << ReadFileText(dir_ + "/targets.out");
    EXPECT_EQ(lines[1], "3034 4 0  calibration starts (12 targets)");
    EXPECT_EQ(lines[2], "3034 96 72  target 1 of 12 at 96,72");  // 1920 x 1080, side space 5
    EXPECT_EQ(lines[13], "3034 1824 1008  target 12 of 12 at 1824,1008");
    EXPECT_EQ(lines[14], "3034 7 0  all 12 targets captured");
    EXPECT_EQ(lines[15], "3034 5 0  calibration handed to the sensor");

    ASSERT_EQ(RunCtl({"status", "--json"}, &json), 0);
    EXPECT_NE(json.find("\"DriverState\": 9,"), std::string::npos) << json;
    // The folders come from the status file that the running driver published.
    EXPECT_NE(json.find("\"CalibF\": 0, \"settings\": [\"" + dir_ +
                        "/cfg\"], \"workingFolder\": \"" + dir_ + "\", \"facts\": {"),
              std::string::npos)
        << json;
    // What the block has no field for comes from the same file.
    for (const char* fact : {"\"pointer\": \"none\"", "\"sensor\": \"vid 0x1209 pid 0x0001\"",
                             "\"screen\": \"1920x1080\"", "\"screen-guessed\": \"yes\"",
                             "\"calibration\": \"valid\"", "\"last-run\": \"stored\""})
        EXPECT_NE(json.find(fact), std::string::npos) << fact << "\n" << json;
    EXPECT_NE(ReadFileText(dir_ + "/driver.err").find("UpCal =1"), std::string::npos);
}

// Pointer presses in the driver's trace, in screen pixels of the 1920 x 1080 screen.
std::vector<std::pair<double, double>> Presses(const std::string& trace) {
    std::vector<std::pair<double, double>> presses;
    double x = -1.0;
    double y = -1.0;
    for (const std::string& line : SplitLines(trace)) {
        long ms = 0;
        int dx = 0;
        int dy = 0;
        if (std::sscanf(line.c_str(), "%ld mouse 0x8001 %d %d", &ms, &dx, &dy) == 3) {
            x = dx * 1920.0 / 65535.0;
            y = dy * 1080.0 / 65535.0;
        } else if (line.find(" mouse 0x0002 ") != std::string::npos) {
            presses.push_back({x, y});
        }
    }
    return presses;
}

// A calibrated driver whose run is cancelled at its first target: it runs again with the
// calibration of before, and the pen's next touch lands where it touched.
TEST_F(PadlinkctlDriverTest, ACancelledRunLeavesThePointerAsBefore) {
    std::string error;
    ASSERT_TRUE(sim::WriteFlashFile(dir_ + "/flash.bin", CalibratedFlash(), &error)) << error;
    // A touch once running, then the pen stays away through the run (the script pauses while
    // the sensor is held and sends nothing) and touches again well after it.
    WriteFileText(dir_ + "/pen.txt", "lift 150\ntouch 960 540 10\nlift 600\ntouch 1300 700 10\n");
    ASSERT_TRUE(StartSensorAndDriver(
        {"--flash", dir_ + "/flash.bin", "--no-auto-cal", "--script", dir_ + "/pen.txt"},
        {"--trace", dir_ + "/driver.trace"}))
        << ReadFileText(dir_ + "/driver.err");
    ASSERT_TRUE(
        WaitFor([&] { return Presses(ReadFileText(dir_ + "/driver.trace")).size() == 1; }, 20000));

    // The pen away from the screen before the run, so that its light check sees no light.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string out;
    ASSERT_EQ(RunCtl({"calibrate", "--grid", "5x4"}, &out), 0) << out;
    ASSERT_TRUE(WaitFor(
        [&] { return ReadFileText(dir_ + "/driver.trace").find(" circle ") != std::string::npos; },
        20000));
    EXPECT_EQ(RunCtl({"calibrate", "--cancel", "--timeout", "20"}, &out, 30000), 0)
        << out << ReadFileText(dir_ + "/ctl.err");
    EXPECT_NE(out.find("calibration cancelled; the driver runs with the calibration of before "
                       "the run\n"),
              std::string::npos)
        << out;
    // A second cancel finds no run.
    EXPECT_EQ(RunCtl({"calibrate", "--cancel"}, &out), 1);
    EXPECT_EQ(ReadFileText(dir_ + "/ctl.err"),
              "padlinkctl calibrate: no calibration run is going on; nothing to cancel\n");

    ASSERT_TRUE(
        WaitFor([&] { return Presses(ReadFileText(dir_ + "/driver.trace")).size() == 2; }, 30000))
        << ReadFileText(dir_ + "/driver.trace");
    const std::string trace = ReadFileText(dir_ + "/driver.trace");
    const std::vector<std::pair<double, double>> presses = Presses(trace);
    EXPECT_NEAR(presses[0].first, 960.0, 3.0);
    EXPECT_NEAR(presses[0].second, 540.0, 3.0);
    EXPECT_NEAR(presses[1].first, 1300.0, 3.0);
    EXPECT_NEAR(presses[1].second, 700.0, 3.0);
    EXPECT_NE(trace.find(" debug Calibration cancelled"), std::string::npos);
    EXPECT_EQ(trace.find("UpCal"), std::string::npos);
    std::string json;
    ASSERT_EQ(RunCtl({"status", "--json"}, &json), 0);
    EXPECT_NE(json.find("\"DriverState\": 9,"), std::string::npos) << json;
}

// A sensor that refuses the record: the wait fails with the reason, the driver runs on with
// the new calibration and says so, and the status shows the refusal.
TEST_F(PadlinkctlDriverTest, CalibrateWaitFailsWhenTheSensorRefusesTheRecord) {
    ASSERT_TRUE(StartSensorAndDriver({"--grid", "3x3:5", "--garble=store"}))
        << ReadFileText(dir_ + "/driver.err");

    std::string progress;
    EXPECT_EQ(
        RunCtl({"calibrate", "--grid", "3x3", "--side-space", "5", "--wait", "--timeout", "120"},
               &progress, 150000),
        1)
        << progress;
    EXPECT_EQ(progress.find("calibration done"), std::string::npos) << progress;
    EXPECT_EQ(ReadFileText(dir_ + "/ctl.err"),
              "padlinkctl calibrate: the sensor refused to store the new calibration; the driver "
              "uses it until it starts again. Calibrate again\n");
    EXPECT_NE(ReadFileText(dir_ + "/driver.err")
                  .find("padlink: warning: the sensor refused to store the new calibration"),
              std::string::npos);

    std::string json;
    ASSERT_EQ(RunCtl({"status", "--json"}, &json), 0);
    EXPECT_NE(json.find("\"DriverState\": 9,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"calibration\": \"refused\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"last-run\": \"refused\""), std::string::npos) << json;
}

}  // namespace
}  // namespace padlink::test
