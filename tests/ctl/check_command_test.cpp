// padlinkctl check and calibrate --cancel against a driver played by the test: the signal and
// value each sends, the results it reads back from the status file and how it prints them.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ctl/ctl_commands.h"
#include "ctl_fixture.h"
#include "platform/linux/status_file.h"

namespace padlink::test {
namespace {

using std::chrono::milliseconds;

class DriverSignalTest : public CtlTest {
  protected:
    void SetUp() override {
        CtlTest::SetUp();
        // The test is the driver: the signals padlinkctl sends it are taken, not acted on.
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGUSR1);
        sigaddset(&signals_, SIGUSR2);
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
        Block().DriverState = Running;
        Publish({});
    }
    void TearDown() override {
        timespec none{};
        while (sigtimedwait(&signals_, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
        CtlTest::TearDown();
    }

    void Publish(const std::vector<std::pair<std::string, std::string>>& facts) {
        PublishedStatus status;
        status.pid = getpid();
        status.facts = facts;
        ASSERT_TRUE(WriteStatusFile(ctx_.statusFilePath, status));
    }

    // Plays the driver: waits for the signal, then goes through `during` to Running with the
    // facts published first, as the driver publishes them before it runs again.
    std::thread PlayDriver(int32_t during, std::vector<std::pair<std::string, std::string>> facts) {
        return std::thread([this, during, facts] {
            timespec limit{5, 0};
            siginfo_t info{};
            received_ = sigtimedwait(&signals_, &info, &limit);
            value_ = info.si_value.sival_int;
            ShareStore(Block().DriverState, during);
            std::this_thread::sleep_for(milliseconds(200));
            Publish(facts);
            ShareStore(Block().DriverState, Running);
        });
    }

    sigset_t signals_;
    int received_ = 0;
    int value_ = -1;
};

const std::vector<std::pair<std::string, std::string>> kChecked = {
    {"check-points", "384,306,384.50,306.20,0.54 960,306,975.00,306.00,15.00"},
    {"check-mean", "7.77"},
    {"check-max", "15.00"},
    {"check-max-point", "2"},
    {"last-check", "done"}};

TEST_F(DriverSignalTest, CheckAsksWithSigusr2AndPrintsTheTableAndTheSummary) {
    std::thread driver = PlayDriver(Calibrating, kChecked);
    EXPECT_EQ(CheckCommand(Ctx(), {"--grid", "5x3"}), kExitOk) << Err();
    driver.join();
    EXPECT_EQ(received_, SIGUSR2);
    EXPECT_EQ(value_, 5 * 256 + 3);
    EXPECT_EQ(Out(),
              "check asked for: touch each target with the pen\n"
              "point  target       mapped to          error\n"
              "    1  384,306      384.5,306.2        0.54 px\n"
              "    2  960,306      975.0,306.0        15.00 px\n"
              "mean 7.77 px, max 15.00 px at point 2\n");
}

TEST_F(DriverSignalTest, CheckJsonGivesThePointsAndTheSummary) {
    std::thread driver = PlayDriver(Calibrating, kChecked);
    EXPECT_EQ(CheckCommand(Ctx(), {"--json"}), kExitOk) << Err();
    driver.join();
    EXPECT_EQ(value_, 0);
    EXPECT_EQ(Out(),
              "{\"points\": [{\"target\": [384, 306], \"mapped\": [384.50, 306.20], \"error\": "
              "0.54}, {\"target\": [960, 306], \"mapped\": [975.00, 306.00], \"error\": 15.00}], "
              "\"mean\": 7.77, \"max\": 15.00, \"maxPoint\": 2}\n");
}

TEST_F(DriverSignalTest, ACancelledCheckFails) {
    std::thread driver = PlayDriver(Calibrating, {{"last-check", "cancelled"}});
    EXPECT_EQ(CheckCommand(Ctx(), {}), kExitNotRunning);
    driver.join();
    EXPECT_EQ(Err(), "padlinkctl check: the check was cancelled\n");
}

TEST_F(DriverSignalTest, CancelSendsSigusr1AndWaitsForTheDriverToRun) {
    Block().DriverState = Calibrating;
    std::thread driver = PlayDriver(Calibrating, {{"last-run", "cancelled"}});
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--cancel"}), kExitOk) << Err();
    driver.join();
    EXPECT_EQ(received_, SIGUSR1);
    EXPECT_EQ(Out(),
              "cancel sent, waiting for the driver\n"
              "calibration cancelled; the driver runs with the calibration of before the run\n");
}

struct Refusal {
    const char* name;
    CtlArgList args;
    int32_t state;
    int code;
    const char* err;
};

class DriverSignalRefusalTest : public DriverSignalTest,
                                public ::testing::WithParamInterface<Refusal> {};

// Nothing is sent when there is nothing to do, or the command line is wrong.
TEST_P(DriverSignalRefusalTest, SendsNothing) {
    const Refusal& r = GetParam();
    Block().DriverState = r.state;
    const bool check = r.args.empty() || r.args[0] != "--cancel";
    const int code = check ? CheckCommand(Ctx(), r.args) : CalibrateCommand(Ctx(), r.args);
    EXPECT_EQ(code, r.code);
    EXPECT_NE(Err().find(r.err), std::string::npos) << Err();
    timespec none{};
    EXPECT_EQ(sigtimedwait(&signals_, nullptr, &none), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverSignalRefusalTest,
    ::testing::Values(
        Refusal{"CancelOutsideARun",
                {"--cancel"},
                Running,
                kExitNotRunning,
                "no calibration run is going on; nothing to cancel"},
        Refusal{"CancelWithAGrid",
                {"--cancel", "--grid", "4x3"},
                Calibrating,
                kExitUsage,
                "--cancel goes with nothing but --timeout"},
        Refusal{"CheckDuringARun", {}, Calibrating, kExitNotRunning, "the driver is not running"},
        Refusal{"CheckGridTooWide",
                {"--grid", "11x2"},
                Running,
                kExitUsage,
                "must be COLSxROWS, 1 to 10 each"},
        Refusal{"CheckGridMalformed",
                {"--grid", "3x"},
                Running,
                kExitUsage,
                "must be COLSxROWS, 1 to 10 each"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace padlink::test
