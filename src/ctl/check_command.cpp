// padlinkctl check: asks the driver to check its calibration at points it was not made at, and
// prints how far from each the pointer would land.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/run_control.h"
#include "ctl/ctl_args.h"
#include "ctl/ctl_commands.h"
#include "ctl/driver_block.h"
#include "ctl/driver_signals.h"
#include "ctl/numbered_outcome.h"

namespace padlink {

// Runs one calibration check from the command line: reads the options, asks the driver by signal,
// waits for that check to end and prints its points as a table or as JSON. The driver's facts are
// read before the request goes out, because the check to wait for is numbered one above the last
// one started. The same PublishedStatus is then filled with the ended check's facts, which supply
// the outcome, the points and the summary. Results go to ctx.out and problems to ctx.err, so the
// two can be separated.
const char* const kCheckHelp =
    "Usage: padlinkctl check [--grid COLSxROWS] [--json] [--timeout SECONDS]\n"
    "\n"
    "Asks the running driver for a check of its calibration (SIGUSR2 to the driver): it shows\n"
    "a target at the centre of each cell between the calibration's targets, the way a run\n"
    "does (see 'padlinkctl targets'), takes the pen there and maps it through the current\n"
    "calibration. For each point the distance from where the pointer would land to the target\n"
    "is printed, then the mean, the maximum and which point had it. Nothing is stored; the\n"
    "pointer is off only while the check lasts. It is cancelled like a run\n"
    "('padlinkctl calibrate --cancel', Esc in the targets window).\n"
    "\n"
    "  --grid COLSxROWS   the centres of COLS x ROWS cells over the area between the outer\n"
    "                     targets instead, 1 to 10 each\n"
    "  --json             the points and the summary as one JSON object\n"
    "  --timeout SECONDS  stop waiting after this long (default: no limit)\n"
    "\n"
    "Exit codes: 0 checked, 1 the driver is not running or not calibrated, or the check was\n"
    "cancelled or given up, or its results are unknown, 2 usage error, 3 stopped waiting\n"
    "(time-out or Ctrl-C).\n";

namespace {

// Milliseconds the driver has to take the check, counted from the start of FollowCheck and
// independent of --timeout.
constexpr uint64_t kTakeMs = 5000;

// Zero columns and rows mean that no --grid was given, and a zero time-out means waiting without
// limit.
struct CheckOptions {
    int columns = 0;
    int rows = 0;
    bool json = false;
    long timeoutSeconds = 0;
};

bool ParseCells(const std::string& text, int* columns, int* rows) {
    int c = 0;
    int r = 0;
    char end = 0;
    // The extra %c catches trailing text: "4x3" converts two items and passes, "4x3a" converts
    // three and is refused, "4x" only one. The outputs are written only after both tests pass.
    if (std::sscanf(text.c_str(), "%dx%d%c", &c, &r, &end) != 2) return false;
    if (!CheckCellsFit(c, r)) return false;
    *columns = c;
    *rows = r;
    return true;
}

// Returns the exit code to end with, or -1 to go on with the command. Arguments are handled left
// to right, so --help ends the reading before later ones are looked at, and a repeated option
// overwrites the earlier value.
int ReadOptions(const CtlContext& ctx, const CtlArgList& args, CheckOptions* opt) {
    CtlArgs in(args);
    std::string value;
    while (!in.Done()) {
        if (in.Flag("--help")) {
            ctx.out << kCheckHelp;
            return kExitOk;
        }
        if (in.Flag("--json")) {
            opt->json = true;
        } else if (in.Option("--grid", &value)) {
            // Option() also returns true when the value is missing, and `value` may then still
            // hold the text of an earlier option, so the error has to be tested first.
            if (!in.Error().empty()) return UsageError(ctx, "check", in.Error());
            if (!ParseCells(value, &opt->columns, &opt->rows))
                return UsageError(ctx, "check",
                                  "grid '" + value + "' must be COLSxROWS, 1 to 10 each");
        } else if (in.Option("--timeout", &value)) {
            if (!in.Error().empty()) return UsageError(ctx, "check", in.Error());
            if (!ParseWholeNumber(value, 0, 86400, &opt->timeoutSeconds))
                return UsageError(ctx, "check",
                                  "time-out '" + value + "' must be a whole number of seconds");
        } else {
            // Flag() and Option() advance only when they return true, so Current() is still the
            // argument that none of them matched.
            return UsageError(ctx, "check", "unknown argument '" + in.Current() + "'");
        }
    }
    return -1;
}

// A negative error marks a point without a mapped position; both printers then ignore mappedX and
// mappedY.
struct CheckedPoint {
    int x = 0;
    int y = 0;
    double mappedX = 0.0;
    double mappedY = 0.0;
    double error = 0.0;
};

// The driver's "x,y,mappedX,mappedY,error" entries.
std::vector<CheckedPoint> ParsePoints(const std::string& text) {
    std::vector<CheckedPoint> points;
    std::istringstream in(text);
    std::string entry;
    // Entries are separated by white space. One that does not yield all five numbers is skipped,
    // and empty text gives an empty list.
    while (in >> entry) {
        CheckedPoint p;
        if (std::sscanf(entry.c_str(), "%d,%d,%lf,%lf,%lf", &p.x, &p.y, &p.mappedX, &p.mappedY,
                        &p.error) == 5)
            points.push_back(p);
    }
    return points;
}

std::string Fixed(double value, int decimals) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The mean, the maximum and its point are printed as the driver published them, not recalculated
// from the rows.
void PrintTable(const CtlContext& ctx, const std::vector<CheckedPoint>& points,
                const PublishedStatus& facts) {
    char line[128];
    ctx.out << "point  target       mapped to          error\n";
    for (size_t k = 0; k < points.size(); ++k) {
        const CheckedPoint& p = points[k];
        const std::string target = std::to_string(p.x) + "," + std::to_string(p.y);
        const std::string mapped =
            p.error < 0 ? "outside the tables" : Fixed(p.mappedX, 1) + "," + Fixed(p.mappedY, 1);
        // Points are numbered from 1. The temporary string behind the last c_str() lives until the
        // end of this statement, long enough for snprintf to copy it.
        std::snprintf(line, sizeof line, "%5zu  %-11s  %-17s  %s\n", k + 1, target.c_str(),
                      mapped.c_str(), p.error < 0 ? "-" : (Fixed(p.error, 2) + " px").c_str());
        ctx.out << line;
    }
    ctx.out << "mean " << facts.Fact("check-mean") << " px, max " << facts.Fact("check-max")
            << " px at point " << facts.Fact("check-max-point") << "\n";
}

void PrintJson(const CtlContext& ctx, const std::vector<CheckedPoint>& points,
               const PublishedStatus& facts) {
    ctx.out << "{\"points\": [";
    for (size_t k = 0; k < points.size(); ++k) {
        const CheckedPoint& p = points[k];
        ctx.out << (k > 0 ? ", " : "") << "{\"target\": [" << p.x << ", " << p.y << "], ";
        // Both fields become null, so a script cannot mistake the placeholder numbers for a
        // position or a distance.
        if (p.error < 0) {
            ctx.out << "\"mapped\": null, \"error\": null}";
        } else {
            ctx.out << "\"mapped\": [" << Fixed(p.mappedX, 2) << ", " << Fixed(p.mappedY, 2)
                    << "], \"error\": " << Fixed(p.error, 2) << "}";
        }
    }
    ctx.out << "], \"mean\": " << facts.Fact("check-mean")
            << ", \"max\": " << facts.Fact("check-max")
            << ", \"maxPoint\": " << facts.Fact("check-max-point") << "}\n";
}

// Follows check `number`, the first one the driver takes after it was asked, to its end; the
// facts with its results go to `ended`.
int FollowCheck(const CtlContext& ctx, ShareBlock& block, long timeoutSeconds, long number,
                PublishedStatus* ended) {
    const uint64_t start = ctx.plat.NowMs();
    // A running driver takes the check with its next report; one that has no calibration to
    // check says so in its own output and goes on running.
    auto taken = [&](bool taken, int32_t) { return taken || ctx.plat.NowMs() - start < kTakeMs; };
    // Ended says only that the check is over, not that it succeeded; CheckCommand still has to
    // look at the outcome.
    switch (FollowNumbered(ctx, block, kCheckFacts, number, timeoutSeconds, ended, taken)) {
        case FollowEnd::Ended:
            return kExitOk;
        case FollowEnd::Left:
            ctx.err << "padlinkctl check: the driver did not take the check (it has no "
                       "calibration to check, or it is busy)\n";
            return kExitNotRunning;
        case FollowEnd::Missed:
            ctx.err << "padlinkctl check: a later check ended before the results of this one "
                       "were read\n";
            return kExitNotRunning;
        case FollowEnd::Stopped:
            ctx.err << "padlinkctl check: the driver stopped before the check ended\n";
            return kExitNotRunning;
        case FollowEnd::GaveUp:
            break;
    }
    // Giving up ends only the waiting: no cancel is sent to the driver, hence the separate exit
    // code.
    ctx.err << "padlinkctl check: stopped waiting; the check goes on in the driver\n";
    return kExitGaveUp;
}

}  // namespace

int CheckCommand(const CtlContext& ctx, const CtlArgList& args) {
    CheckOptions opt;
    const int early = ReadOptions(ctx, args, &opt);
    // Exit codes start at 0, so this also covers --help, which returns kExitOk; only -1 goes on.
    if (early >= 0) return early;

    ShareBlock* block = OpenDriverBlock(ctx);
    if (block == nullptr) {
        SayNotRunning(ctx);
        return kExitNotRunning;
    }
    if (ShareLoad(block->DriverState) != Running) {
        ctx.err << "padlinkctl check: the driver is not running (a run or a check is going on, "
                   "or it is starting); nothing was asked\n";
        return kExitNotRunning;
    }
    // The check to follow is the first one the driver takes after it was asked for.
    PublishedStatus facts;
    std::string problem;
    // The facts must be read before the signal is sent: read afterwards, they might already count
    // the new check, and the wait would be for the one after it. If the reading fails, nothing is
    // sent. On Linux the grid travels as one number, so 4x3 becomes 4 * 256 + 3 = 1027, and no
    // --grid becomes 0.
    if (!ReadDriverFacts(ctx, &facts, &problem) ||
        !SendCheckRequest(ctx, opt.columns, opt.rows, &problem)) {
        ctx.err << "padlinkctl check: " << problem << "\n";
        return kExitNotRunning;
    }
    // Left out with --json, so that the output is a single object. The flush makes the prompt
    // visible before the long wait, as the user has to act on it.
    if (!opt.json) {
        ctx.out << "check asked for: touch each target with the pen\n";
        ctx.out.flush();
    }
    // The number is worked out before the call begins, so `facts` can serve as its output too:
    // with 4 checks started, check 5 is followed.
    const int followed = FollowCheck(ctx, *block, opt.timeoutSeconds,
                                     NumberFact(facts, kCheckFacts.started) + 1, &facts);
    if (followed != kExitOk) return followed;

    const std::string outcome = facts.Fact(kCheckFacts.outcome);
    // A cancelled or given-up check has also ended, so only "done" leads on to printing.
    if (outcome != "done") {
        ctx.err << "padlinkctl check: "
                << (outcome == "given-up"    ? "the check was given up"
                    : outcome == "cancelled" ? "the check was cancelled"
                                             : "the driver published no results of the check")
                << "\n";
        return kExitNotRunning;
    }
    const std::vector<CheckedPoint> points = ParsePoints(facts.Fact("check-points"));
    if (opt.json) {
        PrintJson(ctx, points, facts);
    } else {
        PrintTable(ctx, points, facts);
    }
    return kExitOk;
}

}  // namespace padlink
