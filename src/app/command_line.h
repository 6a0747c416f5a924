// The program's command line: the simulated sensor, the sensor link, the pointer backend, the
// trace and the settings folder. Without options the program is the plain driver: it looks for
// the sensor over HID and runs until the sensor goes away.
#pragma once

#include <string>

namespace padlink {

struct CommandLine {
    bool simulate = false;         // the built-in simulated sensor
    std::string simulateScript;    // its pen script file, empty for the built-in demo script
    std::string sensor = "hid";    // "hid", "tcp:HOST:PORT", or "sim" with --simulate
    std::string pointer = "auto";  // "none" with --simulate unless given
    std::string trace;             // file for the trace, "-" for standard output, empty for none
    std::string configDir;
    std::string output;    // the monitor the sensor's screen is on; empty: the primary one
    bool verbose = false;  // the debug lines on standard error too
    // Seconds a calibration run waits at one target before it gives up; 0: no limit.
    int calTargetTimeout = 60;
    // A task of the system's own instead of the driver (Windows: "autostart-on",
    // "autostart-off", "register-event-source"); empty: run the driver.
    std::string systemTask;
    bool help = false;
    bool version = false;
    std::string error;  // what was wrong when parsing failed
};

// Returns 1 and fills `out`, or 0 with `out->error` set for a person to read.
int ParseCommandLine(int argc, const char* const* argv, CommandLine* out);

// The text of --help.
const char* UsageText();
// The text of --version.
std::string VersionText();

}  // namespace padlink
