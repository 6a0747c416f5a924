// padlinkctl status against a block that the test holds as the driver would.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include "ctl/ctl_commands.h"
#include "ctl/driver_status.h"
#include "ctl_fixture.h"

namespace padlink::test {
namespace {

// Checks what padlinkctl status prints and which exit code it gives for different contents of the
// driver's block. A test writes the fields through Block() as the driver would, runs
// StatusCommand() in the same process and compares the captured output. That output adds up over
// calls, so a test that runs the command twice empties out_ in between. The family cases at the
// end need no block: they fill a DriverStatus and ask SensorFamily() directly.
class StatusTest : public CtlTest {
  protected:
    void PublishRunningZeto() {
        ShareBlock& b = Block();
        b.DriverState = Running;
        b.LinkState = 1;
        b.Type = 0x31;
        b.Ver = 2;
        b.DeviceCode = 0x12;
        const uint8_t enc[5] = {0x01, 0xA2, 0x03, 0x04, 0xFF};
        for (int i = 0; i < 5; ++i) b.EncBytes[i] = enc[i];
        b.refNx = 5;
        b.refNy = 4;
        b.sideSpace = 6;
        b.HoldMode = 1;
        b.SignKMode = 0;
    }
};

TEST_F(StatusTest, ShowsTheDriverForAPerson) {
    PublishRunningZeto();
    EXPECT_EQ(StatusCommand(Ctx(), {}), kExitOk);
    EXPECT_EQ(Out(),
              "driver   Running (9)\n"
              "link     connected (1)\n"
              "sensor   type 0x31, version 2, Zeto family\n"
              "device   code 0x12, E4 bytes 01 a2 03 04 ff\n"
              "grid     5 x 4, side space 6\n"
              "pointer  hold mode (HoldMode 1, SignKMode 0)\n");
    EXPECT_EQ(Err(), "");
}

TEST_F(StatusTest, ShowsTheDriverForAScript) {
    PublishRunningZeto();
    Block().CalibF = 1;
    EXPECT_EQ(StatusCommand(Ctx(), {"--json"}), kExitOk);
    // JSON has no hexadecimal numbers, so the same block reads differently here: Type 0x31 is 49,
    // DeviceCode 0x12 is 18 and the byte 0xA2 is 162.
    EXPECT_EQ(Out(),
              "{\"running\": true, \"DriverState\": 9, \"state\": \"Running\", \"LinkState\": 1, "
              "\"Type\": 49, \"Ver\": 2, \"family\": \"Zeto\", \"DeviceCode\": 18, "
              "\"EncBytes\": [1, 162, 3, 4, 255], \"refNx\": 5, \"refNy\": 4, \"sideSpace\": 6, "
              "\"HoldMode\": 1, \"SignKMode\": 0, \"CalibF\": 1}\n");
}

TEST_F(StatusTest, EarlyStatesAndUnknownValuesAreShownAsTheyAre) {
    // A state without a name must not fail the command: the number 7 is shown as it is, with null
    // for its name.
    Block().DriverState = 7;
    Block().LinkState = -1;
    EXPECT_EQ(StatusCommand(Ctx(), {"--json"}), kExitOk);
    EXPECT_NE(Out().find("\"DriverState\": 7, \"state\": null, \"LinkState\": -1"),
              std::string::npos)
        << Out();
    EXPECT_NE(Out().find("\"family\": null"), std::string::npos) << Out();

    out_.str("");
    // LinkState is still -1 from above and Type was never set, hence "not connected" and "not
    // identified yet".
    Block().DriverState = Connected;
    EXPECT_EQ(StatusCommand(Ctx(), {}), kExitOk);
    EXPECT_NE(Out().find("driver   Connected (2)\nlink     not connected (-1)\n"
                         "sensor   not identified yet\n"),
              std::string::npos)
        << Out();
}

TEST_F(StatusTest, WithoutTheDriverSaysSoWithItsOwnExitCode) {
    ctx_.sectionName = UniqueSectionName();  // nobody made this one
    EXPECT_EQ(StatusCommand(Ctx(), {}), kExitNotRunning);
    EXPECT_EQ(Out(), "");
    EXPECT_NE(Err().find("the driver is not running"), std::string::npos);

    out_.str("");
    // A script gets its answer on standard output even without a driver, while the plain form
    // leaves that empty and writes to the error stream.
    EXPECT_EQ(StatusCommand(Ctx(), {"--json"}), kExitNotRunning);
    EXPECT_EQ(Out(), "{\"running\": false}\n");
}

TEST_F(StatusTest, ASectionThatNobodyHoldsIsNoDriver) {
    ChildHolder driver(UniqueSectionName());
    ASSERT_TRUE(driver.Holding());
    ctx_.sectionName = driver.Name();
    driver.Release();  // the driver's process has ended; its section is left behind
    // The holder is still in scope here, so the section's name exists and only its holding process
    // is gone; the destructor removes the name afterwards.
    EXPECT_EQ(StatusCommand(Ctx(), {}), kExitNotRunning);
}

TEST_F(StatusTest, UnknownArgumentIsAUsageError) {
    EXPECT_EQ(StatusCommand(Ctx(), {"--jsn"}), kExitUsage);
    EXPECT_NE(Err().find("unknown argument '--jsn'"), std::string::npos);
}

struct FamilyCase {
    int32_t type;
    int32_t state;
    const char* family;  // null: not identified yet
};

class FamilyTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FamilyTest, FollowsTheTypeByte) {
    DriverStatus s;
    s.Type = GetParam().type;
    s.DriverState = GetParam().state;
    const char* family = SensorFamily(s);
    // A null family is checked apart, because EXPECT_STREQ is meant for the cases that have a name
    // to compare.
    if (GetParam().family == nullptr) {
        EXPECT_EQ(family, nullptr);
    } else {
        ASSERT_NE(family, nullptr);
        EXPECT_STREQ(family, GetParam().family);
    }
}

// 0x2F and 0x30 sit on either side of the border between the families. For type 0x00 the state
// decides: TypeChecked gives Mira, but Connected and Stopped give null, as zero may then just mean
// not read yet. 0xC5 keeps its family even when Stopped.
INSTANTIATE_TEST_SUITE_P(
    Types, FamilyTest,
    ::testing::Values(FamilyCase{0x2F, Running, "Mira"}, FamilyCase{0x30, Running, "Zeto"},
                      FamilyCase{0x00, TypeChecked, "Mira"}, FamilyCase{0xC5, Stopped, "Zeto"},
                      FamilyCase{0x00, Connected, nullptr}, FamilyCase{0x00, Stopped, nullptr}));

}  // namespace
}  // namespace padlink::test
