// The driver's end: every reason's exit code comes from the app's table.
#include "app/driver_end.h"

#include <gtest/gtest.h>

#include "platform/exit_codes.h"

namespace padlink::test {
namespace {

// Runs each row of one table through EndExitCode and compares the result with the exit code named
// in the row. Reasons may share a code: the first four all end with kOk, and TypeUnanswered gives
// the same code as SilentSensor.
struct CodeCase {
    EndReason reason;
    int code;
};

TEST(DriverEndTest, EachReasonEndsWithItsOwnCode) {
    const CodeCase cases[] = {
        {EndReason::ExitControl, exit_code::kOk},
        {EndReason::Stopped, exit_code::kOk},
        {EndReason::ConnectionClosed, exit_code::kOk},
        {EndReason::Unplugged, exit_code::kOk},
        {EndReason::SilentSensor, exit_code::kSilentSensor},
        {EndReason::TypeUnanswered, exit_code::kSilentSensor},
        {EndReason::TypeUnknown, exit_code::kUnknownType},
        {EndReason::NoSensor, exit_code::kNoSensor},
        {EndReason::NoAccess, exit_code::kNoAccess},
        {EndReason::CannotConnect, exit_code::kCannotConnect},
        {EndReason::NoSharedBlock, exit_code::kFailed},
        {EndReason::ChannelInUse, exit_code::kFailed},
    };
    // A mismatch does not stop the loop, and the reason's number in the message tells apart rows
    // that expect the same code.
    for (const CodeCase& c : cases)
        EXPECT_EQ(EndExitCode(c.reason), c.code) << static_cast<int>(c.reason);
}

}  // namespace
}  // namespace padlink::test
