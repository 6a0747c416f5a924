// padlinkctl calibrate: the request it writes, the values it refuses and the run it follows.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "ctl/ctl_commands.h"
#include "ctl_fixture.h"
#include "platform/linux/status_file.h"

namespace padlink::test {
namespace {

using std::chrono::milliseconds;

class CalibrateTest : public CtlTest {
  protected:
    void SetUp() override {
        CtlTest::SetUp();
        // Companion bytes and driver fields that a request must leave alone.
        for (size_t i = 0; i < kShareBlockSize; ++i) {
            reinterpret_cast<uint8_t*>(block_)[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        Block().DriverState = Running;
        Block().CalibF = 0;
        std::memcpy(before_, block_, kShareBlockSize);
    }

    // The offsets of the block that differ from what it held at the start.
    std::vector<size_t> ChangedBytes() const {
        std::vector<size_t> changed;
        const uint8_t* now = reinterpret_cast<const uint8_t*>(block_);
        for (size_t i = 0; i < kShareBlockSize; ++i) {
            if (now[i] != before_[i]) changed.push_back(i);
        }
        return changed;
    }

    // Plays the driver taking the request: Calibrating with the request cleared, then `end`.
    std::thread PlayRun(int32_t end) {
        return std::thread([this, end] {
            while (ShareLoad(Block().CalibF) == 0) std::this_thread::sleep_for(milliseconds(5));
            std::this_thread::sleep_for(milliseconds(150));  // the next report comes
            ShareStore(Block().DriverState, Calibrating);
            ShareStore(Block().CalibF, 0);
            std::this_thread::sleep_for(milliseconds(250));
            ShareStore(Block().DriverState, end);
        });
    }

    uint8_t before_[kShareBlockSize];
};

bool OnlyRequestFieldsChanged(const std::vector<size_t>& changed) {
    for (size_t i : changed) {
        bool request = (i >= 244 && i < 252) || (i >= 256 && i < 264);  // grid, CalibF, sideSpace
        if (!request) return false;
    }
    return true;
}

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

TEST_P(RefusedTest, WritesNothing) {
    EXPECT_EQ(CalibrateCommand(Ctx(), GetParam()), kExitUsage);
    EXPECT_TRUE(ChangedBytes().empty());
    EXPECT_EQ(Out(), "");
    EXPECT_NE(Err().find("padlinkctl calibrate: "), std::string::npos);
}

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

TEST_F(CalibrateTest, WithoutTheDriverWritesNothing) {
    ctx_.sectionName = UniqueSectionName();
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--grid", "4x3"}), kExitNotRunning);
    EXPECT_NE(Err().find("the driver is not running"), std::string::npos);
}

TEST_F(CalibrateTest, DuringARunOrAtTheEndNothingIsRequested) {
    for (int32_t state : {Calibrating, Stopped}) {
        Block().DriverState = state;
        std::memcpy(before_, block_, kShareBlockSize);
        EXPECT_EQ(CalibrateCommand(Ctx(), {"--grid", "4x3", "--side-space", "3"}), kExitNotRunning);
        EXPECT_TRUE(ChangedBytes().empty()) << "state " << state;
    }
}

TEST_F(CalibrateTest, WaitFollowsTheRunToRunning) {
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

// The driver publishes the record's outcome before it runs again: the wait reads this run's
// outcome, whatever the last run left in the file.
struct OutcomeCase {
    const char* name;
    const char* before;  // "last-run" of an earlier run; empty: none
    const char* now;     // "last-run" that this run publishes
    int code;
    const char* err;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class CalibrateOutcomeTest : public CalibrateTest,
                             public ::testing::WithParamInterface<OutcomeCase> {
  protected:
    void PublishLastRun(const std::string& value) {
        PublishedStatus status;
        status.pid = getpid();
        status.SetFact("last-run", value);
        ASSERT_TRUE(WriteStatusFile(ctx_.statusFilePath, status));
    }
};

TEST_P(CalibrateOutcomeTest, WaitEndsWithTheOutcomeOfThisRun) {
    const OutcomeCase& c = GetParam();
    PublishLastRun(c.before);
    std::thread driver([this, &c] {
        while (ShareLoad(Block().CalibF) == 0) std::this_thread::sleep_for(milliseconds(5));
        std::this_thread::sleep_for(milliseconds(150));  // the next report comes
        ShareStore(Block().DriverState, Calibrating);
        ShareStore(Block().CalibF, 0);
        std::this_thread::sleep_for(milliseconds(250));
        PublishLastRun(c.now);
        ShareStore(Block().DriverState, Running);
    });
    int code = CalibrateCommand(Ctx(), {"--grid", "4x3", "--wait"});
    driver.join();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Err(), c.err);
    EXPECT_EQ(Out().find("calibration done") != std::string::npos, c.code == kExitOk) << Out();
}

INSTANTIATE_TEST_SUITE_P(
    Records, CalibrateOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Stored", "", "stored", kExitOk, ""},
        OutcomeCase{"StoredAfterARefusal", "refused", "stored", kExitOk, ""},
        OutcomeCase{"Refused", "stored", "refused", kExitNotRunning,
                    "padlinkctl calibrate: the sensor refused to store the new calibration; the "
                    "driver uses it until it starts again. Calibrate again\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalibrateTest, WaitFailsWhenTheDriverStopsInstead) {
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
    driver.ReleaseAfter(250);
    int code = CalibrateCommand(Ctx(), {"--grid", "4x3", "--side-space", "5", "--wait"});
    EXPECT_EQ(code, kExitNotRunning);
    EXPECT_NE(Err().find("the driver stopped before the calibration ended"), std::string::npos);
}

TEST_F(CalibrateTest, WaitGivesUpAfterItsTimeOutAndCtrlC) {
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--wait", "--timeout", "1"}), kExitGaveUp);
    EXPECT_NE(Err().find("stopped waiting after 1 s"), std::string::npos);
    EXPECT_EQ(Block().CalibF, 1);  // the request stays

    stop_ = true;
    EXPECT_EQ(CalibrateCommand(Ctx(), {"--wait"}), kExitGaveUp);
}

}  // namespace
}  // namespace padlink::test
