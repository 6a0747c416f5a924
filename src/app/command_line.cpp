// Parsing of the program's own command line.
#include "app/command_line.h"

#include <cstdlib>
#include <cstring>

#include "core/version.h"

namespace padlink {

namespace {

// Turns the argument vector into a CommandLine and supplies the usage and version texts. Parsing
// walks the arguments once from left to right. A shared helper splits options that carry a value,
// small validators check that value, and the result goes into the caller's struct. The error
// string in that struct is the shared state: every step writes to it, the loop stops once it is
// filled, and it decides the return value. Rules that involve two options are applied only after
// the loop, so the order of options does not matter to them.
constexpr long kMaxCalTargetTimeout = 86400;

// "--name=value" or "--name value"; returns 1 and the value when `arg` is this option.
int TakeValue(const char* name, int argc, const char* const* argv, int* i, std::string* value,
              std::string* error) {
    // The index is shared with the caller's loop: the two-argument form moves it on by one, so the
    // loop does not read the value as an option of its own.
    const char* arg = argv[*i];
    size_t n = std::strlen(name);
    // This matches only a prefix; the character after the name decides. For --sensor,
    // "--sensor=hid" and "--sensor" go on, while "--sensors" ends in the last branch as not this
    // option.
    if (std::strncmp(arg, name, n) != 0) return 0;
    if (arg[n] == '=') {
        *value = arg + n + 1;
    } else if (arg[n] == '\0') {
        // The next argument is taken whatever it looks like, so "--trace --verbose" gives the
        // value "--verbose" and does not switch on verbose.
        if (*i + 1 >= argc) {
            *error = std::string(name) + " needs a value";
            *value = "";
            // Still 1 although the value is missing: the option was recognised, and 0 would send
            // the caller on to its unknown-option branch, which replaces this message.
            return 1;
        }
        *value = argv[++*i];
    } else {
        return 0;
    }
    if (value->empty()) *error = std::string(name) + " needs a value";
    return 1;
}

bool ValidPort(const std::string& text) {
    // Five digits are enough for 65535 and keep strtol far from overflow. Signs and spaces, which
    // strtol would accept, are refused by the digit loop.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    long port = std::strtol(text.c_str(), nullptr, 10);
    return port >= 1 && port <= 65535;
}

bool ValidSensor(const std::string& sensor) {
    if (sensor == "hid") return true;
    if (sensor.rfind("tcp:", 0) != 0) return false;
    // The last colon separates the port, so a host may contain colons itself. In "tcp:host:80" it
    // is at index 8. "tcp::80" has it at 4 and "tcp:80" at 3, and both fail because at least one
    // host character must follow the prefix. The host is not checked further.
    size_t colon = sensor.rfind(':');
    return colon > 4 && ValidPort(sensor.substr(colon + 1));
}

// A whole number of seconds from 0 to a day.
bool ValidSeconds(const std::string& text, int* seconds) {
    // The length limit fits the five digits of 86400; a larger maximum with more digits needs it
    // raised too. 99999 passes here and is refused by the comparison below.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    long value = std::strtol(text.c_str(), nullptr, 10);
    // On every refusal the caller's variable is left as it was, so the timeout keeps its earlier
    // value.
    if (value > kMaxCalTargetTimeout) return false;
    *seconds = static_cast<int>(value);
    return true;
}

bool ValidPointer(const std::string& pointer) {
    return pointer == "auto" || pointer == "uinput" || pointer == "xtest" || pointer == "none";
}

}  // namespace

// Returns 1 when the whole line was accepted, 0 with a message in out->error otherwise. After a
// failure the other fields may be partly filled, even with the refused value. A repeated option
// overwrites its earlier value.
int ParseCommandLine(int argc, const char* const* argv, CommandLine* out) {
    *out = CommandLine{};
    bool sensorGiven = false;
    bool pointerGiven = false;
    for (int i = 1; i < argc && out->error.empty(); ++i) {
        const char* arg = argv[i];
        std::string value;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // Parsing goes on after this, so a bad option later in the line still makes the call
            // fail.
            out->help = true;
        } else if (std::strcmp(arg, "--verbose") == 0 || std::strcmp(arg, "-v") == 0) {
            out->verbose = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            out->version = true;
        } else if (std::strcmp(arg, "--simulate") == 0) {
            out->simulate = true;
        } else if (std::strncmp(arg, "--simulate=", 11) == 0) {
            // The script can only be attached with "=": in "--simulate pen.txt" the second word is
            // reported as an unknown option.
            out->simulate = true;
            out->simulateScript = arg + 11;
            if (out->simulateScript.empty()) out->error = "--simulate= needs a script file";
        } else if (TakeValue("--sensor", argc, argv, &i, &value, &out->error)) {
            // The check for an earlier error keeps the "needs a value" message from being replaced
            // by the one about the format.
            if (out->error.empty() && !ValidSensor(value))
                out->error = "--sensor takes hid or tcp:HOST:PORT, not '" + value + "'";
            out->sensor = value;
            sensorGiven = true;
        } else if (TakeValue("--pointer", argc, argv, &i, &value, &out->error)) {
            if (out->error.empty() && !ValidPointer(value))
                out->error = "--pointer takes auto, uinput, xtest or none, not '" + value + "'";
            out->pointer = value;
            pointerGiven = true;
        } else if (TakeValue("--trace", argc, argv, &i, &value, &out->error)) {
            out->trace = value;
        } else if (TakeValue("--config-dir", argc, argv, &i, &value, &out->error)) {
            out->configDir = value;
        } else if (TakeValue("--output", argc, argv, &i, &value, &out->error)) {
            out->output = value;
        } else if (TakeValue("--autostart", argc, argv, &i, &value, &out->error)) {
            if (out->error.empty() && value != "on" && value != "off")
                out->error = "--autostart takes on or off, not '" + value + "'";
            // Gives "autostart-on" or "autostart-off". --register-event-source writes the same
            // field, so the last of the two on the line wins.
            out->systemTask = "autostart-" + value;
        } else if (std::strcmp(arg, "--register-event-source") == 0) {
            out->systemTask = "register-event-source";
        } else if (TakeValue("--cal-target-timeout", argc, argv, &i, &value, &out->error)) {
            // The message spells out the limit itself and has to change together with
            // kMaxCalTargetTimeout.
            if (out->error.empty() && !ValidSeconds(value, &out->calTargetTimeout))
                out->error =
                    "--cal-target-timeout takes whole seconds from 0 to 86400, not '" + value + "'";
        } else {
            out->error = std::string("unknown option '") + arg + "'";
        }
    }
    if (out->error.empty() && out->simulate) {
        if (sensorGiven) out->error = "--simulate and --sensor cannot be used together";
        // ValidSensor refuses "sim", so this value can only come from --simulate.
        out->sensor = "sim";
        // A simulated pen moves no real pointer unless asked to.
        if (!pointerGiven) out->pointer = "none";
    }
    return out->error.empty() ? 1 : 0;
}

// A string literal, so the caller must not free it. The defaults and limits in it are plain text
// and have to be kept in step with the parser by hand.
const char* UsageText() {
    return "Usage: padlink [OPTION]...\n"
           "Pointer driver for the camera-based pen sensor. Without options it looks for the\n"
           "sensor over HID and runs until the sensor goes away.\n"
           "\n"
           "  --simulate[=SCRIPT]      use the built-in simulated sensor; SCRIPT is a pen script\n"
           "                           (without one, a demonstration script runs); the\n"
           "                           pointer stays off unless --pointer is given\n"
           "  --sensor hid|tcp:HOST:PORT\n"
           "                           where the sensor is: HID (default) or a TCP connection\n"
           "                           to a sensor server such as padlink-sim\n"
           "  --pointer auto|uinput|xtest|none\n"
           "                           how pointer input reaches the desktop (default auto:\n"
           "                           uinput when possible, else XTest, else none;\n"
           "                           none with --simulate)\n"
           "  --trace FILE|-           write every effect of the driver as one line to FILE\n"
           "                           (- for standard output)\n"
           "  --config-dir DIR         read HW.txt, Product_Def.dat and cam.dat from DIR\n"
           "                           instead of the settings folders\n"
           "  --output NAME            the monitor the sensor's screen is on, by its RandR\n"
           "                           output or monitor name (default: the primary one)\n"
           "  --cal-target-timeout SECONDS\n"
           "                           a calibration run waiting this long at one target\n"
           "                           gives up and keeps the calibration of before\n"
           "                           (default 60; 0 waits for as long as it takes)\n"
           "  --autostart on|off       Windows: start the driver at this user's login, or no\n"
           "                           longer, then exit\n"
           "  --register-event-source  Windows: register the Event Log's source \"Padlink\"\n"
           "                           (as an administrator), then exit\n"
           "  -v, --verbose            also write the driver's debug lines to standard error\n"
           "                           (under systemd they always go to the journal, at the\n"
           "                           debug priority)\n"
           "  --help                   show this text and exit\n"
           "  --version                show the version and exit\n"
           "\n"
           "Exit codes:\n"
           "  0  asked to stop (a signal), or the sensor was unplugged\n"
           "  1  any other failure (such as a shared block that cannot be made)\n"
           "  2  bad command line, or a pen script that cannot be read or used\n"
           "  3  no sensor with the ids of HW.txt\n"
           "  4  the sensor is there, but this user may not open it\n"
           "  5  the sensor's connection cannot be made (TCP refused, unknown host)\n"
           "  6  the sensor does not answer, or stopped answering\n"
           "  7  the sensor's type is unknown\n"
           "  8  reserved for settings that cannot be used (today each such value is said\n"
           "     and the setting keeps the value it had)\n"
           "  9  no X display: --pointer xtest without one, or the display went away\n";
}

std::string VersionText() {
    // Starting with a std::string makes each following + join text; two bare literals could not be
    // added.
    return std::string("padlink ") + kVersion + "\n" +
           "carries the driver text of its debug banner, " + kBannerDriverText + "\n";
}

}  // namespace padlink
