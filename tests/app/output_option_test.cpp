// --output: the monitor the sensor's screen is on, passed on as given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace padlink::test {
namespace {

// Feeds short argument lists to ParseCommandLine and checks its result, the output name and the
// error text. Parse hands the parser's result back through the pointer and the filled CommandLine
// by value; a result of 1 goes with accepted arguments, 0 with an error.
CommandLine Parse(std::vector<const char*> args, int* result) {
    // By convention argument 0 is the program's name, so the options under test start at index 1.
    args.insert(args.begin(), "padlink");
    CommandLine line;
    *result = ParseCommandLine(static_cast<int>(args.size()), args.data(), &line);
    return line;
}

TEST(OutputOption, NamesTheMonitorInEitherForm) {
    for (std::vector<const char*> args :
         {std::vector<const char*>{"--output", "HDMI-1"}, {"--output=HDMI-1"}}) {
        int result = 0;
        CommandLine line = Parse(args, &result);
        EXPECT_EQ(result, 1) << line.error;
        EXPECT_EQ(line.output, "HDMI-1");
    }
    int result = 0;
    EXPECT_EQ(Parse({}, &result).output, "") << "the primary monitor";
}

TEST(OutputOption, NeedsAName) {
    // A missing next argument and an empty text after the equals sign must give the same error.
    for (std::vector<const char*> args : {std::vector<const char*>{"--output"}, {"--output="}}) {
        int result = 1;
        CommandLine line = Parse(args, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(line.error, "--output needs a value");
    }
}

TEST(OutputOption, IsListedInTheHelp) {
    EXPECT_NE(std::string(UsageText()).find("--output NAME"), std::string::npos);
}

}  // namespace
}  // namespace padlink::test
