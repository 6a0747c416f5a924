// Where the driver's lines go on Linux: the person's lines always, the debug lines with
// --verbose, and under the journal every line with its priority.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux/linux_platform.h"

namespace padlink::test {
namespace {

struct OutputCase {
    const char* name;
    bool journal;
    bool debugToStderr;
    const char* expected;  // standard error after one debug line and one line of each level
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class LinuxOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(LinuxOutputTest, EachLineGoesOutInTheFormOfItsChannel) {
    const OutputCase& c = GetParam();
    LinuxOptions options;
    options.journal = c.journal;
    options.debugToStderr = c.debugToStderr;
    LinuxPlatform platform(options);
    ::testing::internal::CaptureStderr();
    platform.DebugOut("Calibration data channel seems incorrect. \nPlease do Calibration\n");
    platform.Tell(Notice::Error, "no sensor");
    platform.Tell(Notice::Warning, "no calibration");
    platform.Inform("started");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, LinuxOutputTest,
    ::testing::Values(
        OutputCase{"TerminalPlain", false, false,
                   "padlink: error: no sensor\n"
                   "padlink: warning: no calibration\n"
                   "padlink: started\n"},
        OutputCase{"TerminalVerbose", false, true,
                   "Calibration data channel seems incorrect. \nPlease do Calibration\n"
                   "padlink: error: no sensor\n"
                   "padlink: warning: no calibration\n"
                   "padlink: started\n"},
        // Each line of a text of several lines carries the priority.
        OutputCase{"Journal", true, true,
                   "<7>Calibration data channel seems incorrect. \n<7>Please do Calibration\n"
                   "<3>no sensor\n"
                   "<4>no calibration\n"
                   "<6>started\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The journal's stream is told by the device and inode of standard error, not by the variable
// alone: a child that inherited the variable but writes elsewhere is not under the journal.
TEST(StderrIsJournal, OnlyWhenTheVariableNamesStandardError) {
    struct stat st {};
    ASSERT_EQ(fstat(STDERR_FILENO, &st), 0);
    const std::string own = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    const std::string other = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino + 1);
    struct Case {
        const char* value;  // null: unset
        bool journal;
    };
    for (const Case& c : {Case{nullptr, false}, Case{own.c_str(), true}, Case{other.c_str(), false},
                          Case{"not-a-stream", false}}) {
        if (c.value == nullptr) {
            unsetenv("JOURNAL_STREAM");
        } else {
            setenv("JOURNAL_STREAM", c.value, 1);
        }
        EXPECT_EQ(StderrIsJournal(), c.journal) << (c.value ? c.value : "(unset)");
    }
    unsetenv("JOURNAL_STREAM");
}

}  // namespace
}  // namespace padlink::test
