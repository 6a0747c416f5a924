// padlinkctl watch: the driver's state on one line that follows it.
#include <climits>

#include "ctl/ctl_args.h"
#include "ctl/ctl_commands.h"
#include "ctl/driver_block.h"
#include "ctl/driver_status.h"

namespace padlink {

// Polls the driver's shared block and shows its state as one line until Ctrl-C or until the driver
// has gone. Each round checks for the driver, formats the state, writes it and then naps for the
// interval. A terminal gets the line redrawn in place every round, while other output gets a line
// only when the text differs from the last one.
const char* const kWatchHelp =
    "Usage: padlinkctl watch [--interval MS]\n"
    "\n"
    "Shows the driver's state on one line and redraws it in place as it changes, until\n"
    "Ctrl-C. When the output is not a terminal, each change is printed on a new line.\n"
    "\n"
    "  --interval MS   how often the state is read, 20 to 60000 ms (default 250)\n"
    "\n"
    "Exit codes: 0 ended by Ctrl-C, 1 the driver is not running or has stopped, 2 usage\n"
    "error.\n";

namespace {

constexpr long kDefaultIntervalMs = 250;
// The limits are also spelled out in the help and the error text, which have to change with them.
constexpr long kMinIntervalMs = 20;
constexpr long kMaxIntervalMs = 60000;

}  // namespace

int WatchCommand(const CtlContext& ctx, const CtlArgList& args) {
    long interval = kDefaultIntervalMs;
    CtlArgs in(args);
    std::string value;
    while (!in.Done()) {
        if (in.Flag("--help")) {
            ctx.out << kWatchHelp;
            return kExitOk;
        }
        if (in.Option("--interval", &value)) {
            if (!in.Error().empty()) return UsageError(ctx, "watch", in.Error());
            if (!ParseWholeNumber(value, kMinIntervalMs, kMaxIntervalMs, &interval)) {
                return UsageError(ctx, "watch",
                                  "interval '" + value + "' must be 20 to 60000 milliseconds");
            }
            continue;
        }
        return UsageError(ctx, "watch", "unknown argument '" + in.Current() + "'");
    }
    ShareBlock* block = OpenDriverBlock(ctx);
    if (block == nullptr) {
        SayNotRunning(ctx);
        return kExitNotRunning;
    }
    std::string last;
    for (;;) {
        bool there = DriverStillThere(ctx, block);
        // The state is read even when the driver has gone, so its last values are shown. The added
        // suffix makes the line a changed one, so it is printed off a terminal too.
        std::string line = FormatStatusLine(ReadDriverStatus(*block));
        if (!there) line += " | driver gone";
        if (ctx.terminal) {
            // One column stays free so that the line does not wrap, since a carriage return could
            // not go back over two rows: 80 columns show 79 characters. Without a usable width the
            // line is not cut.
            size_t width = ctx.columns > 1 ? static_cast<size_t>(ctx.columns - 1) : line.size();
            ctx.out << "\r\033[K" << line.substr(0, width);
        } else if (line != last) {
            ctx.out << line << "\n";
        }
        ctx.out.flush();
        last = line;
        // Watching holds the block open, and a driver started while someone holds it takes it
        // for a companion's: so watching ends with the driver, and lets go of the block.
        if (!there) {
            if (ctx.terminal) ctx.out << "\n";
            ctx.err << "padlinkctl watch: the driver has stopped\n";
            return kExitNotRunning;
        }
        // Nap returning false means Ctrl-C, the normal end. The newline keeps the shell's prompt
        // off the status line.
        if (!ctx.Nap(static_cast<int>(interval))) {
            if (ctx.terminal) ctx.out << "\n";
            return kExitOk;
        }
    }
}

}  // namespace padlink
