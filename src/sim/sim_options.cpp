// The command line of padlink-sim.
#include "sim/sim_options.h"

#include <cstdlib>

#include "core/version.h"

namespace padlink::sim {

namespace {

// Accepts the text only when the whole of it is one number within low..high, both ends included.
// The value is written on success alone, so a caller's default survives a refusal.
bool ParseInt(const std::string& text, long low, long high, long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x41" gives 65, "65" gives 65, and "010" is octal
    // and gives 8. A number too large for long comes back as the largest or smallest long, which
    // the range test then refuses for the ranges used here.
    const long parsed = std::strtol(text.c_str(), &end, 0);
    // Text with no number in it leaves end at its first character, so this one test refuses both
    // "abc" and trailing characters as in "12ms".
    if (*end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

// Unlike ParseInt this writes the value even when it returns false, so a caller must not go on
// with it after a refusal.
bool ParseDouble(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // Negative numbers fail here, and so does "nan", since no comparison with it is true.
    return *end == '\0' && *value >= 0.0;
}

// "W" "x" "H" with both at least 100 pixels.
bool ParseSize(const std::string& text, int* w, int* h) {
    // The first 'x' splits the text, so the width cannot be hexadecimal: "0x780x438" would give a
    // width of "0", below the minimum. The height can be: "1920x0x438" reads as 1920 by 1080.
    const size_t x = text.find('x');
    long pw = 0;
    long ph = 0;
    if (x == std::string::npos || !ParseInt(text.substr(0, x), 100, 100000, &pw) ||
        !ParseInt(text.substr(x + 1), 100, 100000, &ph)) {
        return false;
    }
    *w = static_cast<int>(pw);
    *h = static_cast<int>(ph);
    return true;
}

// "COLSxROWS" or "COLSxROWS:SIDESPACE", 2 to 8 columns and rows.
bool ParseGrid(const std::string& text, CalGrid* grid) {
    const size_t x = text.find('x');
    const size_t colon = text.find(':');
    long cols = 0;
    long rows = 0;
    // The side space when the text has no colon part.
    long side = 5;
    if (x == std::string::npos || !ParseInt(text.substr(0, x), 2, 8, &cols)) return false;
    // For "4x3:5" x is 1 and colon is 3, so one character, "3", is taken. The subtraction cannot
    // wrap: a colon ahead of the 'x' would be part of the column text, which has already been
    // refused.
    const std::string rest =
        text.substr(x + 1, colon == std::string::npos ? std::string::npos : colon - x - 1);
    if (!ParseInt(rest, 2, 8, &rows)) return false;
    // A colon promises a number, so "4x3:" is refused rather than given the default.
    if (colon != std::string::npos && !ParseInt(text.substr(colon + 1), 1, 255, &side)) {
        return false;
    }
    *grid = {static_cast<int>(cols), static_cast<int>(rows), static_cast<int>(side)};
    return true;
}

// Builds the flags from a comma-separated list, where order and repeats do not matter. An unknown
// word refuses the whole list, though flags of the words before it are already set.
bool ParseGarble(const std::string& text, unsigned* flags) {
    if (text.empty()) {
        *flags = kGarbleAll;
        return true;
    }
    *flags = 0;
    size_t start = 0;
    // The bound includes the text's length so that a trailing comma yields one last empty word,
    // which is refused: "type," is an error.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        // For "type,window" the first word is 4 characters from 0 and the next starts at 5. With
        // no comma left the count is huge and substr cuts it at the end of the text.
        const std::string word = text.substr(start, comma - start);
        if (word == "type") {
            *flags |= kGarbleType;
        } else if (word == "record") {
            *flags |= kGarbleRecord;
        } else if (word == "store") {
            *flags |= kGarbleStore;
        } else if (word == "window") {
            *flags |= kGarbleWindow;
        } else if (word == "all") {
            *flags |= kGarbleAll;
        } else {
            return false;
        }
        // This must come before the step forward: npos + 1 wraps to 0 and would start the list
        // over.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// HOST:PORT, the host without brackets.
bool ParseListen(const std::string& text, std::string* host, int* port) {
    // Splitting at the last colon lets an IPv6 host keep its own: "::1:47420" gives host "::1" and
    // port 47420.
    const size_t colon = text.rfind(':');
    long p = 0;
    if (colon == std::string::npos || colon == 0 ||
        !ParseInt(text.substr(colon + 1), 0, 65535, &p)) {
        return false;
    }
    *host = text.substr(0, colon);
    *port = static_cast<int>(p);
    return true;
}

}  // namespace

// Works from left to right in one pass, so a repeated option generally takes its last value, and
// options ahead of a bad one have already been stored when it fails. Asking for help does not end
// the pass; a bad argument after it still makes the result false.
bool ParseSimArgs(const std::vector<std::string>& args, SimProgramOptions* options,
                  std::string* error) {
    bool typeGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        const size_t eq = name.find('=');
        // Only the first '=' splits, so a value may itself contain one, as a file name can.
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        // Options that take a value accept "--name VALUE" and "--name=VALUE".
        auto take = [&](std::string* out) {
            if (hasValue) {
                *out = value;
                return true;
            }
            // The next argument is taken whatever it looks like, even if it starts with "--", and
            // advancing i keeps the loop from reading it again as an option.
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        // Returns false so that a branch can report and leave in one statement. When the value is
        // missing, the text is still empty and the message names just the option.
        auto bad = [&](const std::string& what) {
            *error = "bad " + name + (what.empty() ? "" : " '" + what + "'") + " (see --help)";
            return false;
        };
        std::string text;
        long number = 0;
        SimOptions& sim = options->sim;
        if (name == "--help" || name == "-h") {
            options->help = true;
        } else if (name == "--version" && !hasValue) {
            // A bare "--version" must be caught before the sensor version branch below, which
            // would otherwise take the following argument as its number.
            options->version = true;
        } else if (name == "--listen") {
            if (!take(&text) || !ParseListen(text, &options->host, &options->port)) {
                return bad(text);
            }
        } else if (name == "--family") {
            if (!take(&text) || (text != "zeto" && text != "mira")) return bad(text);
            // An explicit type wins in either order: one given earlier blocks this assignment, one
            // given later overwrites it.
            if (!typeGiven) sim.firmware.type = text == "zeto" ? 0x41 : 0x21;
        } else if (name == "--type") {
            // The upper limit keeps the cast to one byte lossless.
            if (!take(&text) || !ParseInt(text, 1, 255, &number)) return bad(text);
            sim.firmware.type = static_cast<uint8_t>(number);
            typeGiven = true;
        } else if (name == "--sensor-version" || name == "--version") {
            // "--version=N" is the sensor version's older spelling; "--version" alone is the
            // program's own version.
            if (!take(&text) || !ParseInt(text, 0, 255, &number)) return bad(text);
            sim.firmware.version = static_cast<uint8_t>(number);
        } else if (name == "--screen") {
            if (!take(&text) || !ParseSize(text, &sim.camera.screenW, &sim.camera.screenH)) {
                return bad(text);
            }
        } else if (name == "--script") {
            if (!take(&options->scriptFile) || options->scriptFile.empty()) return bad("");
        } else if (name == "--flash") {
            if (!take(&sim.flashFile) || sim.flashFile.empty()) return bad("");
        } else if (name == "--grid") {
            if (!take(&text) || !ParseGrid(text, &sim.grid)) return bad(text);
            sim.gridFixed = true;
        } else if (name == "--no-auto-cal" && !hasValue) {
            sim.autoCalibrate = false;
        } else if (name == "--stray-light" && !hasValue) {
            sim.strayLight = true;
        } else if (name == "--second-light" && !hasValue) {
            sim.secondLight = true;
        } else if (name == "--noise") {
            // The value counts only when attached with '='. In "--noise 2" the noise stays 0.5 and
            // "2" is then refused as an unknown option.
            sim.noise = 0.5;
            if (hasValue && !ParseDouble(value, &sim.noise)) return bad(value);
        } else if (name == "--drop") {
            if (!take(&text) || !ParseInt(text, 1, 1000000, &number)) return bad(text);
            sim.firmware.dropEvery = static_cast<int>(number);
        } else if (name == "--silent" && !hasValue) {
            sim.firmware.silent = true;
        } else if (name == "--garble") {
            // As with the noise, the list must be attached with '='; without one, the empty text
            // selects every kind.
            if (!ParseGarble(hasValue ? value : "", &sim.firmware.garble)) return bad(value);
        } else if (name == "--held" && !hasValue) {
            sim.firmware.runAtPowerUp = false;
        } else {
            *error = "unknown option '" + args[i] + "' (see --help)";
            // A switch given a value, such as "--silent=1", also ends here, because its branch
            // requires that there is none.
            return false;
        }
    }
    return true;
}

std::string SimVersionText() {
    return std::string("padlink-sim ") + kVersion + "\n" +
           "simulates the sensor for the driver text " + kBannerDriverText + "\n";
}

// The defaults quoted here are plain text, not built from the constants. A change to kDefaultPort,
// the noise of 0.5 or the accepted option names has to be repeated by hand.
std::string SimHelpText() {
    return "Usage: padlink-sim [OPTION]...\n"
           "Serves a simulated pen sensor over TCP: 9-byte reports in both directions, one\n"
           "client at a time, in real time (a frame every 10 ms while the sensor runs).\n"
           "Connect the driver with --sensor tcp:HOST:PORT.\n"
           "\n"
           "  --listen HOST:PORT   address to serve (default 127.0.0.1:47420); port 0 picks a\n"
           "                       free port. The first line on standard output is always\n"
           "                       \"listening on HOST:PORT\".\n"
           "  --family zeto|mira   sensor family: type 0x41 (zeto, default) or 0x21 (mira)\n"
           "  --type N             sensor type byte (0x.. for hexadecimal); below 0x30 in the\n"
           "                       high nibble is the Mira family\n"
           "  --sensor-version N   sensor version byte (default 2)\n"
           "  --screen WxH         the screen the camera looks at (default 1920x1080)\n"
           "  --script FILE        pen script (see below)\n"
           "  --flash FILE         keep the E4 block and the calibration record in FILE, so that\n"
           "                       a stored calibration survives restarts (created when missing)\n"
           "  --grid CxR[:S]       calibration grid the pen answers on its own (default: that\n"
           "                       of the stored record, else 4x3:5)\n"
           "  --no-auto-cal        the pen does not answer calibration targets on its own\n"
           "  --stray-light        a light the camera sees until the driver's light handling\n"
           "  --second-light       a reflection of the pen: a second light in every frame\n"
           "  --noise[=UNITS]      lights wander by up to UNITS sensor units (default 0.5)\n"
           "  --drop N             lose every Nth position frame\n"
           "  --silent             the sensor answers nothing and sends no frames\n"
           "  --garble[=LIST]      wrong answers: type (type complement), record (record\n"
           "                       checksum), store (refuses records), window (refuses the\n"
           "                       sensing window); default all\n"
           "  --held               the sensor is held at power-up instead of running\n"
           "  --help               this text\n"
           "  --version            show padlink-sim's version and exit\n"
           "\n"
           "Pen script: one command per line or separated by ';', '#' starts a comment;\n"
           "positions in screen pixels, durations in frames:\n"
           "  touch X Y FRAMES          on the screen at (X, Y)\n"
           "  hold X Y FRAMES           the same with a hand's small tremor\n"
           "  drag X1 Y1 X2 Y2 FRAMES   moving evenly from (X1, Y1) to (X2, Y2)\n"
           "  tap X Y [FRAMES]          on for FRAMES (default 3), then off as long\n"
           "  lift FRAMES               away from the screen\n"
           "  wait FRAMES               stays as it is\n"
           "  repeat                    (last) starts the script again\n"
           "  calibrate CxR [S]         (padlink --simulate only) asks the driver for a\n"
           "                            calibration; here it passes at once\n"
           "  unplug                    (last; padlink --simulate only) the sensor goes away;\n"
           "                            here the pen just stays away\n"
           "The script runs one step per frame the sensor sends; it pauses while the pen\n"
           "answers a calibration target.\n";
}

}  // namespace padlink::sim
