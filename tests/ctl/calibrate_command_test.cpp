// padlinkctl calibrate: the request it writes, the values it refuses and the run it follows.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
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

// Runs CalibrateCommand against a shared block that the test itself owns and judges it by exit
// code, printed text and the bytes that changed. SetUp fills the block and keeps a copy, and
// ChangedBytes compares the two later. For --wait, a second thread made by PlayRun acts as the
// driver: it waits for CalibF, then publishes facts and states in the order that the waiting
// command relies on. That thread works on the fixture's own members, so a test has to join it
// before it ends.
class CalibrateTest : public CtlTest {
  protected:
    void SetUp() override {
        CtlTest::SetUp();
        // Companion bytes and driver fields that a request must leave alone.
        for (size_t i = 0; i < kShareBlockSize; ++i) {
            // Gives neighbouring bytes different values, cut to eight bits: offset 36 holds 255
            // and offset 37 holds 262 - 256 = 6. A stray write of zeros or of one repeated value
            // therefore shows up in the comparison.
            reinterpret_cast<uint8_t*>(block_)[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        // These two are set after the pattern, which would otherwise leave meaningless numbers in
        // them. A CalibF that is not 0 would also let PlayRun go ahead before the command had
        // asked for anything.
        Block().DriverState = Running;
        Block().CalibF = 0;
        // The copy comes last, so that the state and the cleared request belong to the baseline
        // and do not count as changes.
        std::memcpy(before_, block_, kShareBlockSize);
    }

    // The offsets of the block that differ from what it held at the start.
    std::vector<size_t> ChangedBytes() const {
        // Offsets are collected in ascending order. A write that stores the value a byte already
        // had is not seen, which is why the tests check the fields by value as well.
        std::vector<size_t> changed;
        const uint8_t* now = reinterpret_cast<const uint8_t*>(block_);
        for (size_t i = 0; i < kShareBlockSize; ++i) {
            if (now[i] != before_[i]) changed.push_back(i);
        }
        return changed;
    }

    using Facts = std::vector<std::pair<std::string, std::string>>;

    // Plays the driver taking the request as its run `number`: the number published, then
    // Calibrating with the request cleared; at the end the outcome `ended` (a run that stores
    // its record publishes "last-run" and then "last-run-number"), then `end`.
    std::thread PlayRun(int32_t end, int number = 1, Facts ended = {}) {
        // An empty list stands for the default outcome, whose number 1 fits only the default run
        // number. A caller with another number passes its own facts, and a run without an outcome
        // still needs at least one entry, as the NoOutcome case has.
        if (ended.empty()) ended = {{"last-run", "stored"}, {"last-run-number", "1"}};
        // The arguments are captured by value because the thread outlives this call; only the
        // fixture is reached through a pointer.
        return std::thread([this, end, number, ended] {
            while (ShareLoad(Block().CalibF) == 0) std::this_thread::sleep_for(milliseconds(5));
            // During this pause the request is set while the state is still Running, which gives
            // the command time to report that it waits for the driver to take it.
            std::this_thread::sleep_for(milliseconds(150));  // the next report comes
            // The facts go out before the state, so that a command that sees Calibrating can
            // already read which run it is. Blanking the last number keeps an earlier outcome from
            // passing for this one.
            SetFacts({{"last-run-number", ""}, {"run-number", std::to_string(number)}});
            ShareStore(Block().DriverState, Calibrating);
            // Cleared only after the state has changed. In the other order there would be a moment
            // with Running and no request, which looks like a run that is already over.
            ShareStore(Block().CalibF, 0);
            std::this_thread::sleep_for(milliseconds(250));
            // The outcome is published before the state returns to Running, because the command
            // may look for it as soon as it sees that state. A run that ends in Stopped publishes
            // none.
            if (end == Running) SetFacts(ended);
            ShareStore(Block().DriverState, end);
        });
    }

    uint8_t before_[kShareBlockSize];
};

// Both ranges exclude their upper end: offset 251 passes, 252 to 255 do not, and 256 passes again.
// An empty list passes too, so this shows only that nothing else was touched, not that the request
// was written.
bool OnlyRequestFieldsChanged(const std::vector<size_t>& changed) {
    for (size_t i : changed) {
        bool request = (i >= 244 && i < 252) || (i >= 256 && i < 264);  // grid, CalibF, sideSpace
        if (!request) return false;
    }
    return true;
}

// Uses both ways to give a value, as a separate argument and after an equals sign. No driver is
// played here, so CalibF is still 1 when it is checked.
TEST_F(CalibrateTest, WritesTheGridThenTheRequestAndNothingElse) {
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--grid", "5x4", "--side-space=6"}), kExitOk);
    EXPECT_EQ(Block().refNx, 5);
    EXPECT_EQ(Block().refNy, 4);
    EXPECT_EQ(Block().sideSpace, 6);
    EXPECT_EQ(Block().CalibF, 1);
    EXPECT_TRUE(OnlyRequestFieldsChanged(ChangedBytes()));
    EXPECT_EQ(Out(), "calibration requested: grid 5 x 4, side space 6\n");
}

TEST_F(CalibrateTest, WithoutValuesKeepsAUsableCurrentGrid) {
    Block().refNx = 6;
    Block().refNy = 3;
    Block().sideSpace = 9;
    EXPECT_EQ(CalibrateCommand(Ctx(), {}), kExitOk);
    EXPECT_EQ(Block().refNx, 6);
    EXPECT_EQ(Block().refNy, 3);
    EXPECT_EQ(Block().sideSpace, 9);
    EXPECT_EQ(Block().CalibF, 1);
}

// Eight columns are one more than the allowed seven, so 8 x 3 gives way to 4 x 3. The side space
// of 0 is not usable either, but here the command line supplies 2.
TEST_F(CalibrateTest, WithoutValuesReplacesAnUnusableGridByTheDefault) {
    Block().refNx = 8;
    Block().refNy = 3;
    Block().sideSpace = 0;
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--side-space", "2"}), kExitOk);
    EXPECT_EQ(Block().refNx, 4);
    EXPECT_EQ(Block().refNy, 3);
    EXPECT_EQ(Block().sideSpace, 2);
}

class RefusedTest : public CalibrateTest, public ::testing::WithParamInterface<CtlArgList> {};

// The block must be untouched even when only a later argument is bad, so the whole command line
// has to be checked before the first write.
TEST_P(RefusedTest, WritesNothing) {
    EXPECT_EQ(CalibrateCommand(Ctx(), GetParam()), kExitUsage);
    EXPECT_TRUE(ChangedBytes().empty());
    EXPECT_EQ(Out(), "");
    EXPECT_NE(Err().find("padlinkctl calibrate: "), std::string::npos);
}

// The grid cases sit just outside 3 to 7 or are malformed, and one number is too large for 32
// bits. Two cases pair a good grid with a bad second argument, to catch a grid written too early.
// A time-out of 5 is a proper number but is refused without --wait.
INSTANTIATE_TEST_SUITE_P(
    BadValues, RefusedTest,
    ::testing::Values(
        CtlArgList{"--grid", "8x3"}, CtlArgList{"--grid", "3x8"}, CtlArgList{"--grid", "2x4"},
        CtlArgList{"--grid", "4x2"}, CtlArgList{"--grid", "0x0"}, CtlArgList{"--grid", "-4x3"},
        CtlArgList{"--grid", "4x"}, CtlArgList{"--grid", "4*3"}, CtlArgList{"--grid", "4x3x2"},
        CtlArgList{"--grid", " 4x3"}, CtlArgList{"--grid", "99999999999x3"}, CtlArgList{"--grid"},
        CtlArgList{"--side-space", "0"}, CtlArgList{"--side-space", "-1"},
        CtlArgList{"--side-space", "1.5"}, CtlArgList{"--side-space", "5x"},
        CtlArgList{"--grid", "5x4", "--side-space", "0"}, CtlArgList{"--timeout", "5"},
        CtlArgList{"--wait", "--timeout", "soon"}, CtlArgList{"--grid=7x7", "--frobnicate"}));

TEST_F(CalibrateTest, TheRefusalSaysWhatIsAllowed) {
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--grid", "8x7"}), kExitUsage);
    EXPECT_NE(Err().find("grid 8x7 is refused: columns and rows must each be 3 to 7"),
              std::string::npos)
        << Err();
}

// Another section name is used, so the command does not find the block that the fixture set up.
TEST_F(CalibrateTest, WithoutTheDriverWritesNothing) {
    ctx_.sectionName = UniqueSectionName();
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--grid", "4x3"}), kExitNotRunning);
    EXPECT_NE(Err().find("the driver is not running"), std::string::npos);
}

TEST_F(CalibrateTest, DuringARunOrAtTheEndNothingIsRequested) {
    for (int32_t state : {Calibrating, Stopped}) {
        Block().DriverState = state;
        // The copy is taken again after the state is set; otherwise DriverState itself would be
        // reported as a change.
        std::memcpy(before_, block_, kShareBlockSize);
        EXPECT_EQ(CalibrateCommand(Ctx(), {"--grid", "4x3", "--side-space", "3"}), kExitNotRunning);
        EXPECT_TRUE(ChangedBytes().empty()) << "state " << state;
    }
}

// The empty facts still matter, since --wait refuses to start without a status file. No side space
// is given, so the expected text takes it from the block, where SetUp's pattern left it. Each of
// the three states the driver passes through must yield its own line.
TEST_F(CalibrateTest, WaitFollowsTheRunToRunning) {
    SetFacts({});
    std::thread driver = PlayRun(Running);
    int code = CalibrateCommand(Ctx(), {"--grid", "4x3", "--wait"});
    driver.join();
    EXPECT_EQ(code, kExitOk);
    EXPECT_EQ(Out(), "calibration requested: grid 4 x 3, side space " +
                         std::to_string(Block().sideSpace) +
                         "\n"
                         "waiting for the driver to take the request (driver state Running)\n"
                         "calibrating: touch each target with the pen (driver state Calibrating)\n"
                         "calibration done, the driver is running (driver state Running)\n");
}

// The wait ends with the outcome of the run that the driver took for this request, which
// carries that run's number, whatever an earlier run left in the file.
struct OutcomeCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> before;  // what earlier runs left
    std::vector<std::pair<std::string, std::string>> ended;   // what this run publishes at its end
    int code;
    // The complete error output, compared for equality; empty when the run stored its record.
    const char* err;
};

// GoogleTest finds this overload through the namespace of the type and prints the case by name
// when a test fails.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class CalibrateOutcomeTest : public CalibrateTest,
                             public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(CalibrateOutcomeTest, WaitEndsWithTheOutcomeOfThisRun) {
    const OutcomeCase& c = GetParam();
    SetFacts(c.before);
    // The run is number 5 in each case, while the facts set beforehand speak of run 4. They have
    // to be in place before the thread starts, or they could overwrite what it publishes.
    std::thread driver = PlayRun(Running, 5, c.ended);
    int code = CalibrateCommand(Ctx(), {"--grid", "4x3", "--wait"});
    driver.join();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Err(), c.err);
    // The success line must appear exactly when the exit code is kExitOk, so a failed or unknown
    // outcome may not print it.
    EXPECT_EQ(Out().find("calibration done") != std::string::npos, c.code == kExitOk) << Out();
}

constexpr const char* kUnknown =
    "padlinkctl calibrate: the driver published no outcome of the run; whether it stored a "
    "calibration is unknown\n";

// In the Refused case the file first says that run 4 stored its record, then that run 5 was
// refused. Taking the older entry would give kExitOk, so the number has to be matched as well as
// the word. In the last case the file has moved on to 6, which no longer answers for 5.
INSTANTIATE_TEST_SUITE_P(
    Records, CalibrateOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Stored",
                    {{"run-number", "4"}},
                    {{"last-run", "stored"}, {"last-run-number", "5"}},
                    kExitOk,
                    ""},
        OutcomeCase{"StoredAfterARefusal",
                    {{"run-number", "4"}, {"last-run", "refused"}, {"last-run-number", "4"}},
                    {{"last-run", "stored"}, {"last-run-number", "5"}},
                    kExitOk,
                    ""},
        OutcomeCase{"Refused",
                    {{"run-number", "4"}, {"last-run", "stored"}, {"last-run-number", "4"}},
                    {{"last-run", "refused"}, {"last-run-number", "5"}},
                    kExitNotRunning,
                    "padlinkctl calibrate: the sensor refused to store the new calibration; the "
                    "driver uses it until it starts again. Calibrate again\n"},
        OutcomeCase{"Cancelled",
                    {{"run-number", "4"}},
                    {{"last-run", "cancelled"}, {"last-run-number", "5"}},
                    kExitNotRunning,
                    "padlinkctl calibrate: the run was cancelled; the driver runs with the "
                    "calibration of before the run\n"},
        // A driver that says nothing of the run's outcome has not said that it stored one.
        OutcomeCase{"NoOutcome",
                    {{"run-number", "4"}},
                    {{"last-run-number", "5"}},
                    kExitNotRunning,
                    kUnknown},
        // A run whose outcome was replaced by a later run's before it was read is unknown.
        OutcomeCase{"ReplacedByALaterRun",
                    {{"run-number", "4"}, {"last-run", "stored"}, {"last-run-number", "4"}},
                    {{"run-number", "6"}, {"last-run", "stored"}, {"last-run-number", "6"}},
                    kExitNotRunning,
                    "padlinkctl calibrate: a later run ended before the outcome of this one was "
                    "read; whether it stored a calibration is unknown\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A check that the driver takes while the request waits shows Calibrating too, but it is not
// the run, and what an earlier run stored is not this run's outcome.
TEST_F(CalibrateTest, ACheckBeforeTheRunIsNotTheRun) {
    SetFacts({{"run-number", "4"}, {"last-run", "stored"}, {"last-run-number", "4"}});
    std::thread driver([this] {
        while (ShareLoad(Block().CalibF) == 0) std::this_thread::sleep_for(milliseconds(5));
        // Only the check number moves here; run-number stays at 4 and CalibF stays set, which is
        // how this Calibrating differs from that of a run.
        SetFacts({{"check-number", "1"}});
        ShareStore(Block().DriverState, Calibrating);
        std::this_thread::sleep_for(milliseconds(250));
        SetFacts({{"last-check", "done"}, {"last-check-number", "1"}});
        // Back to Running with the request still pending: the command has to go on waiting instead
        // of taking this for the end.
        ShareStore(Block().DriverState, Running);
        std::this_thread::sleep_for(milliseconds(250));
        SetFacts({{"last-run-number", ""}, {"run-number", "5"}});
        ShareStore(Block().DriverState, Calibrating);
        ShareStore(Block().CalibF, 0);
        std::this_thread::sleep_for(milliseconds(250));
        // Run 5 is refused where run 4 was stored, so a command that stopped at the check or read
        // the older outcome would return a different exit code.
        SetFacts({{"last-run", "refused"}, {"last-run-number", "5"}});
        ShareStore(Block().DriverState, Running);
    });
    const int code = CalibrateCommand(Ctx(), {"--grid", "4x3", "--wait"});
    driver.join();
    EXPECT_EQ(code, kExitNotRunning);
    EXPECT_EQ(Err(),
              "padlinkctl calibrate: the sensor refused to store the new calibration; the driver "
              "uses it until it starts again. Calibrate again\n");
}

// With --wait the run must be followable: without a running driver's status file nothing is
// asked for.
TEST_F(CalibrateTest, WaitWithoutTheDriversStatusFileRequestsNothing) {
    // SetFacts is not called beforehand, so there is no status file although the block says
    // Running. The unchanged block shows that this is found out before the request is written.
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--grid", "4x3", "--wait"}), kExitNotRunning);
    EXPECT_EQ(Err(),
              "padlinkctl calibrate: the driver publishes no status file, so it cannot be "
              "reached; the run could not be followed, so nothing was requested\n");
    EXPECT_TRUE(ChangedBytes().empty());
}

TEST_F(CalibrateTest, WaitFailsWhenTheDriverStopsInstead) {
    SetFacts({});
    std::thread driver = PlayRun(Stopped);
    int code = CalibrateCommand(Ctx(), {"--wait"});
    driver.join();
    EXPECT_EQ(code, kExitNotRunning);
    EXPECT_NE(Err().find("the driver stopped before the calibration ended"), std::string::npos);
}

TEST_F(CalibrateTest, WaitFailsWhenTheDriverProcessGoes) {
    ChildHolder driver(UniqueSectionName());
    ASSERT_TRUE(driver.Holding());
    ctx_.sectionName = driver.Name();
    SetFacts({});
    // Has to be arranged before the command, which blocks this thread while it waits. No one takes
    // the request here, so the wait ends because the holder of the section goes, not through a
    // change of state.
    driver.ReleaseAfter(250);
    int code = CalibrateCommand(Ctx(), {"--grid", "4x3", "--side-space", "5", "--wait"});
    EXPECT_EQ(code, kExitNotRunning);
    EXPECT_NE(Err().find("the driver stopped before the calibration ended"), std::string::npos);
}

TEST_F(CalibrateTest, WaitGivesUpAfterItsTimeOutAndCtrlC) {
    SetFacts({});
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--wait", "--timeout", "1"}), kExitGaveUp);
    EXPECT_NE(Err().find("stopped waiting after 1 s"), std::string::npos);
    EXPECT_EQ(Block().CalibF, 1);  // the request stays

    // Set before the call because no other thread runs here that could set it during the wait. The
    // exit code is the same as for a time-out.
    stop_ = true;
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--wait"}), kExitGaveUp);
}

}  // namespace
}  // namespace padlink::test
