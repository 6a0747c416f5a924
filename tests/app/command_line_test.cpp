// The program's own command line.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace padlink::test {
namespace {

// Feeds short argument lists to ParseCommandLine and checks the return value, the filled
// CommandLine and the error text. Parse puts a program name in front, runs the parser on a fresh
// CommandLine and hands both results back in one Parsed, so no test depends on another. An
// accepted list gives ok 1 and its option fields are compared; a refused one gives 0 and a message
// in line.error. The last test searches the text of UsageText instead.
struct Parsed {
    int ok;
    CommandLine line;
};

// Takes the list by value, because the insertion below changes it while the case tables that pass
// their lists in are const.
Parsed Parse(std::vector<const char*> args) {
    // Stands in for argv[0], so {"--trace"} reaches the parser as two arguments.
    args.insert(args.begin(), "padlink");
    Parsed p;
    p.ok = ParseCommandLine(static_cast<int>(args.size()), args.data(), &p.line);
    return p;
}

TEST(CommandLineTest, NoOptionsIsTheDriverOverHid) {
    Parsed p = Parse({});
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(p.line.sensor, "hid");
    EXPECT_EQ(p.line.pointer, "auto");
    EXPECT_FALSE(p.line.simulate);
    EXPECT_TRUE(p.line.trace.empty());
}

TEST(CommandLineTest, EveryOptionInBothForms) {
    // Mixes the two forms, name=value and name followed by value. The lone "-" after --trace has
    // to be taken as its value, although it starts like an option.
    Parsed p = Parse({"--sensor=tcp:127.0.0.1:7000", "--pointer", "xtest", "--trace", "-",
                      "--config-dir=/etc/padlink"});
    ASSERT_EQ(p.ok, 1) << p.line.error;
    EXPECT_EQ(p.line.sensor, "tcp:127.0.0.1:7000");
    EXPECT_EQ(p.line.pointer, "xtest");
    EXPECT_EQ(p.line.trace, "-");
    EXPECT_EQ(p.line.configDir, "/etc/padlink");
}

struct TimeoutCase {
    std::vector<const char*> args;
    int ok;
    int seconds;
};

// How long a calibration run waits at one target: 60 s unless given, 0 for no limit, whole
// seconds up to a day.
TEST(CommandLineTest, CalTargetTimeoutTakesWholeSecondsUpToADay) {
    // The limit is inclusive: 24 * 3600 = 86400 passes and 86401 is refused. In refused cases the
    // seconds are a filler that is not compared.
    const std::vector<TimeoutCase> cases = {
        {{}, 1, 60},
        {{"--cal-target-timeout", "0"}, 1, 0},
        {{"--cal-target-timeout=15"}, 1, 15},
        {{"--cal-target-timeout", "86400"}, 1, 86400},
        {{"--cal-target-timeout", "86401"}, 0, 0},
        {{"--cal-target-timeout", "-1"}, 0, 0},
        {{"--cal-target-timeout", "1.5"}, 0, 0},
        {{"--cal-target-timeout"}, 0, 0},
    };
    for (const TimeoutCase& c : cases) {
        Parsed p = Parse(c.args);
        // Labels a failure with the last argument; back() on the empty list of the first case
        // would be undefined.
        const std::string given = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(p.ok, c.ok) << given;
        if (c.ok == 1) {
            EXPECT_EQ(p.line.calTargetTimeout, c.seconds) << given;
        } else {
            // Looks for the option's name only, so the rest of the message may be reworded.
            EXPECT_NE(p.line.error.find("--cal-target-timeout"), std::string::npos) << given;
        }
    }
}

TEST(CommandLineTest, SimulateTakesAnOptionalScriptAndSelectsTheSimulatedSensor) {
    Parsed plain = Parse({"--simulate"});
    ASSERT_EQ(plain.ok, 1);
    EXPECT_TRUE(plain.line.simulate);
    EXPECT_EQ(plain.line.sensor, "sim");
    EXPECT_TRUE(plain.line.simulateScript.empty());
    EXPECT_EQ(plain.line.pointer, "none");  // a simulated pen moves no real pointer
    // A pointer given explicitly wins over the "none" that --simulate alone selects.
    Parsed script = Parse({"--simulate=pen.txt", "--pointer", "xtest"});
    ASSERT_EQ(script.ok, 1);
    EXPECT_EQ(script.line.simulateScript, "pen.txt");
    EXPECT_EQ(script.line.pointer, "xtest");
}

TEST(CommandLineTest, BadInputIsRefusedWithAMessage) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    // Messages are compared whole, so rewording one in the parser means changing it here. Ports 0
    // and 70000 lie on either side of the usable range 1 to 65535.
    const Case cases[] = {
        {{"--sensor", "usb"}, "--sensor takes hid or tcp:HOST:PORT, not 'usb'"},
        {{"--sensor", "tcp:host"}, "--sensor takes hid or tcp:HOST:PORT, not 'tcp:host'"},
        {{"--sensor", "tcp:host:0"}, "--sensor takes hid or tcp:HOST:PORT, not 'tcp:host:0'"},
        {{"--sensor", "tcp:host:70000"},
         "--sensor takes hid or tcp:HOST:PORT, not 'tcp:host:70000'"},
        {{"--pointer", "mouse"}, "--pointer takes auto, uinput, xtest or none, not 'mouse'"},
        {{"--trace"}, "--trace needs a value"},
        {{"--config-dir="}, "--config-dir needs a value"},
        {{"--simulate="}, "--simulate= needs a script file"},
        {{"--simulate", "--sensor", "hid"}, "--simulate and --sensor cannot be used together"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        EXPECT_EQ(p.ok, 0) << c.error;
        EXPECT_EQ(p.line.error, c.error);
    }
}

TEST(CommandLineTest, HelpAndVersion) {
    EXPECT_TRUE(Parse({"--help"}).line.help);
    EXPECT_TRUE(Parse({"--version"}).line.version);
}

TEST(CommandLineTest, VerboseInBothFormsAndOffByDefault) {
    EXPECT_FALSE(Parse({}).line.verbose);
    EXPECT_TRUE(Parse({"-v"}).line.verbose);
    EXPECT_TRUE(Parse({"--verbose", "--pointer", "none"}).line.verbose);
}

// Scripts and the service manager read the codes from the help as well as from the README.
TEST(CommandLineTest, HelpListsEveryExitCode) {
    const std::string help = UsageText();
    // The line break and the spaces around each digit tie the match to an entry at the start of a
    // line, so a digit elsewhere in the help does not count.
    for (const char* code : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  ", "\n  4  ", "\n  5  ",
                             "\n  6  ", "\n  7  ", "\n  8  ", "\n  9  "})
        EXPECT_NE(help.find(code), std::string::npos) << code;
}

}  // namespace
}  // namespace padlink::test
