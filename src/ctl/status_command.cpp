// padlinkctl status: the driver's state, for a person or a script.
#include "ctl/ctl_args.h"
#include "ctl/ctl_commands.h"
#include "ctl/driver_block.h"
#include "ctl/driver_signals.h"
#include "ctl/driver_status.h"

namespace padlink {

// Prints one snapshot of the driver as text or JSON. Arguments are read first, so help and a wrong
// option never touch the shared block. Whether the block opens then decides if there is a driver
// to show, and the facts of the status file are added to its numbers when they can be read.
const char* const kStatusHelp =
    "Usage: padlinkctl status [--json]\n"
    "\n"
    "Shows what the driver publishes: its state, the sensor link, the sensor's type, version,\n"
    "family, device code and E4 bytes, the calibration grid and the pointer mode; and, from\n"
    "its status file, the folders it reads its settings from, in search order, and its\n"
    "working folder (E4Config.txt, config.txt).\n"
    "\n"
    "  --json   one JSON object on one line, for scripts; {\"running\": false} when the\n"
    "           driver is not running\n"
    "\n"
    "Exit codes: 0 shown, 1 the driver is not running, 2 usage error.\n";

// Writes to the error stream, which keeps the normal output clear for scripts, and returns the
// exit code so that a caller can return it directly.
int UsageError(const CtlContext& ctx, const char* command, const std::string& problem) {
    ctx.err << "padlinkctl " << command << ": " << problem << "\n"
            << "Try 'padlinkctl " << command << " --help'.\n";
    return kExitUsage;
}

int StatusCommand(const CtlContext& ctx, const CtlArgList& args) {
    bool json = false;
    CtlArgs in(args);
    // Arguments count in the order given: an unknown one before --help ends in a usage error, not
    // in the help text.
    while (!in.Done()) {
        if (in.Flag("--help")) {
            ctx.out << kStatusHelp;
            return kExitOk;
        }
        if (in.Flag("--json")) {
            json = true;
            continue;
        }
        return UsageError(ctx, "status", "unknown argument '" + in.Current() + "'");
    }
    ShareBlock* block = OpenDriverBlock(ctx);
    if (block == nullptr) {
        // A script gets a complete JSON object in this case too, along with the exit code.
        if (json) ctx.out << "{\"running\": false}\n";
        SayNotRunning(ctx);
        return kExitNotRunning;
    }
    DriverStatus status = ReadDriverStatus(*block);
    PublishedStatus published;
    // The status file is optional here: without it the block's numbers are still shown and the
    // exit code stays 0.
    if (ReadDriverFacts(ctx, &published)) AddPublishedFacts(published, &status);
    ctx.out << (json ? FormatStatusJson(status) : FormatStatusText(status));
    return kExitOk;
}

}  // namespace padlink
