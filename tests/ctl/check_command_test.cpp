// padlinkctl check and calibrate --cancel against a driver played by the test: the signal and
// value each sends, the results it reads back from the status file and how it prints them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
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

using Facts = std::vector<std::pair<std::string, std::string>>;

class DriverSignalTest : public CtlTest {
  protected:
    void SetUp() override {
        CtlTest::SetUp();
        ASSERT_GT(DriverPid(), 0);
        Block().DriverState = Running;
        SetFacts({{"check-number", "2"}, {"last-check-number", "2"}});
    }

    // Plays the driver: takes the signal, goes through `during` to Running, with `taken` published
    // as it takes the request and `ended` before it runs again, as the driver publishes them.
    std::thread PlayDriver(int32_t during, Facts taken, Facts ended) {
        return std::thread([this, during, taken, ended] {
            if (!Driver().NextSignal(&received_, &value_)) return;
            SetFacts(taken);
            ShareStore(Block().DriverState, during);
            std::this_thread::sleep_for(milliseconds(200));
            SetFacts(ended);
            ShareStore(Block().DriverState, Running);
        });
    }
    // A check as the driver's check number 3.
    std::thread PlayCheck(Facts ended) {
        ended.emplace_back("last-check-number", "3");
        return PlayDriver(Calibrating, {{"last-check-number", ""}, {"check-number", "3"}}, ended);
    }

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
    std::thread driver = PlayCheck(kChecked);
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
    std::thread driver = PlayCheck(kChecked);
    EXPECT_EQ(CheckCommand(Ctx(), {"--json"}), kExitOk) << Err();
    driver.join();
    EXPECT_EQ(value_, 0);
    EXPECT_EQ(Out(),
              "{\"points\": [{\"target\": [384, 306], \"mapped\": [384.50, 306.20], \"error\": "
              "0.54}, {\"target\": [960, 306], \"mapped\": [975.00, 306.00], \"error\": 15.00}], "
              "\"mean\": 7.77, \"max\": 15.00, \"maxPoint\": 2}\n");
}

TEST_F(DriverSignalTest, ACancelledCheckFails) {
    std::thread driver = PlayCheck({{"last-check", "cancelled"}});
    EXPECT_EQ(CheckCommand(Ctx(), {}), kExitNotRunning);
    driver.join();
    EXPECT_EQ(Err(), "padlinkctl check: the check was cancelled\n");
}

// A calibration run that the driver takes instead (it had no calibration to check, and a
// request came) is not the check, and the results of an earlier check are not this check's.
TEST_F(DriverSignalTest, ARunTakenInsteadIsNotThisCheck) {
    SetFacts(kChecked);
    std::thread driver = PlayDriver(Calibrating, {{"last-run-number", ""}, {"run-number", "1"}},
                                    {{"last-run", "stored"}, {"last-run-number", "1"}});
    EXPECT_EQ(CheckCommand(Ctx(), {}), kExitNotRunning);
    driver.join();
    EXPECT_EQ(Err(),
              "padlinkctl check: the driver did not take the check (it has no calibration to "
              "check, or it is busy)\n");
    EXPECT_EQ(Out(), "check asked for: touch each target with the pen\n");
}

TEST_F(DriverSignalTest, CancelSendsSigusr1AndWaitsForTheDriverToRun) {
    Block().DriverState = Calibrating;
    SetFacts({{"run-number", "2"}});
    std::thread driver =
        PlayDriver(Calibrating, {}, {{"last-run", "cancelled"}, {"last-run-number", "2"}});
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--cancel"}), kExitOk) << Err();
    driver.join();
    EXPECT_EQ(received_, SIGUSR1);
    EXPECT_EQ(Out(),
              "cancel sent, waiting for the driver\n"
              "calibration cancelled; the driver runs with the calibration of before the run\n");
}

// What the cancel came to, by the outcome of the run (or check) going on when it was sent: one
// that came after the run had stored its new calibration did not cancel anything.
struct CancelCase {
    const char* name;
    Facts going;  // the run or check going on
    Facts ended;  // what it published at its end
    int code;
    const char* out;
    const char* err;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class CancelOutcomeTest : public DriverSignalTest,
                          public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelOutcomeTest, TheExitCodeSaysWhetherTheCancelStoppedIt) {
    const CancelCase& c = GetParam();
    Block().DriverState = Calibrating;
    SetFacts(c.going);
    std::thread driver = PlayDriver(Calibrating, {}, c.ended);
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--cancel"}), c.code);
    driver.join();
    EXPECT_EQ(received_, SIGUSR1);
    EXPECT_EQ(Out(), std::string("cancel sent, waiting for the driver\n") + c.out);
    EXPECT_EQ(Err(), c.err);
}

const Facts kRunSeven = {{"run-number", "7"}, {"last-run", "stored"}, {"last-run-number", "6"}};
const Facts kCheckFour = {{"run-number", "7"}, {"last-run-number", "7"}, {"check-number", "4"}};

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CancelOutcomeTest,
    ::testing::Values(
        CancelCase{"GivenUpFirst",
                   kRunSeven,
                   {{"last-run", "given-up"}, {"last-run-number", "7"}},
                   kExitOk,
                   "the run gave up before the cancel reached it; the driver runs with the "
                   "calibration of before the run\n",
                   ""},
        CancelCase{"TooLateStored",
                   kRunSeven,
                   {{"last-run", "stored"}, {"last-run-number", "7"}},
                   kExitTooLate,
                   "",
                   "padlinkctl calibrate: the cancel came too late: the run had taken every "
                   "target, and its new calibration is in use (stored in the sensor)\n"},
        CancelCase{"TooLateRefused",
                   kRunSeven,
                   {{"last-run", "refused"}, {"last-run-number", "7"}},
                   kExitTooLate,
                   "",
                   "padlinkctl calibrate: the cancel came too late: the run had taken every "
                   "target, and its new calibration is in use (the sensor refused to store it)\n"},
        CancelCase{"ACheckCancelled",
                   kCheckFour,
                   {{"last-check", "cancelled"}, {"last-check-number", "4"}},
                   kExitOk,
                   "check cancelled\n",
                   ""},
        CancelCase{"TooLateForACheck",
                   kCheckFour,
                   {{"last-check", "done"}, {"last-check-number", "4"}},
                   kExitTooLate,
                   "",
                   "padlinkctl calibrate: the cancel came too late: the check had ended "
                   "('padlinkctl status' shows its results)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A status file left behind by a driver that was killed names a pid that another process may
// have by now; SIGUSR1 or SIGUSR2 would end that process. Nothing is sent to a process that is not
// proven to be this user's running driver, the one that holds its instance lock.
struct StaleCase {
    const char* name;
    bool driverRuns;  // a driver holds the instance lock (at another pid than the file's)
    bool beyondPidT;  // the file's pid is the driver's plus 2^32
};

void PrintTo(const StaleCase& c, std::ostream* os) {
    *os << c.name;
}

class StaleStatusFileTest : public CtlTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleStatusFileTest, SignalsNoProcessThatIsNotTheDriver) {
    const StaleCase& c = GetParam();
    // A process of this user that ends at SIGUSR1 or SIGUSR2, as most do.
    const pid_t unrelated = fork();
    if (unrelated == 0) {
        for (;;) pause();
    }
    ASSERT_GT(unrelated, 0);
    if (c.driverRuns) {
        ASSERT_GT(DriverPid(), 0);
    }
    PublishedStatus stale;
    stale.pid = c.beyondPidT ? DriverPid() + 4294967296L : unrelated;
    stale.SetFact("run-number", "1");
    ASSERT_TRUE(WriteStatusFile(ctx_.statusFilePath, stale));

    Block().DriverState = Running;
    EXPECT_EQ(CheckCommand(Ctx(), {}), kExitNotRunning);
    Block().DriverState = Calibrating;
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--cancel"}), kExitNotRunning);
    const std::string refused = "the status file names pid " + std::to_string(stale.pid) +
                                ", which is not this user's running driver";
    EXPECT_EQ(Err(), "padlinkctl check: " + refused +
                         " (it does not hold the driver's instance lock), so the driver cannot be "
                         "reached\npadlinkctl calibrate: " +
                         refused +
                         " (it does not hold the driver's instance lock), so the driver cannot be "
                         "reached\n");

    EXPECT_EQ(waitpid(unrelated, nullptr, WNOHANG), 0) << "the unrelated process was ended";
    kill(unrelated, SIGKILL);
    waitpid(unrelated, nullptr, 0);
    if (c.driverRuns) {
        EXPECT_TRUE(Driver().TookNothing());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleStatusFileTest,
                         ::testing::Values(StaleCase{"NoDriverRuns", false, false},
                                           StaleCase{"AnotherProcessIsTheDriver", true, false},
                                           StaleCase{"APidBeyondPidT", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_TRUE(Driver().TookNothing());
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
