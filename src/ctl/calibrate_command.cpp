// padlinkctl calibrate: asks the driver for a calibration run and, if asked, follows it.
#include <atomic>
#include <climits>

#include "ctl/ctl_args.h"
#include "ctl/ctl_commands.h"
#include "ctl/driver_block.h"
#include "ctl/driver_signals.h"
#include "ctl/driver_status.h"
#include "ctl/grid_request.h"
#include "ctl/numbered_outcome.h"
#include "platform/linux/status_file.h"

namespace padlink {

const char* const kCalibrateHelp =
    "Usage: padlinkctl calibrate [--grid COLSxROWS] [--side-space N] [--wait]\n"
    "                            [--timeout SECONDS]\n"
    "       padlinkctl calibrate --cancel [--timeout SECONDS]\n"
    "\n"
    "Asks the running driver for a calibration run: writes the grid into the shared block,\n"
    "then the request. The driver shows the targets (see 'padlinkctl targets'), waits for the\n"
    "pen at each and stores the new calibration in the sensor.\n"
    "\n"
    "  --grid COLSxROWS   targets across and down, 3 to 7 each (default: the grid of the\n"
    "                     current calibration, or 4x3)\n"
    "  --side-space N     the outer targets lie 1/N of a grid cell in from the screen's\n"
    "                     edges; 1 or more (default: the current one, or 5)\n"
    "  --wait             follow the run until the driver is running again\n"
    "  --timeout SECONDS  with --wait: stop waiting after this long (default: no limit); the\n"
    "                     request stays with the driver\n"
    "  --cancel           cancel the run (or the check) going on (SIGUSR1 to the driver) and\n"
    "                     wait until the driver is running again with the calibration of\n"
    "                     before\n"
    "\n"
    "A refused value writes nothing. No request is made while a run is going on. With --wait\n"
    "the outcome is that of the first run the driver takes after the request.\n"
    "\n"
    "Exit codes: 0 requested (with --wait: calibrated; with --cancel: the run stored nothing,\n"
    "cancelled or given up before the cancel came), 1 the driver is not running, is\n"
    "calibrating already (with --cancel: is not calibrating), stopped before the run ended,\n"
    "or (with --wait) the run stored nothing: the sensor refused the new calibration, or the\n"
    "run was cancelled or gave up, or its outcome is unknown, 2 usage error or refused value,\n"
    "3 stopped waiting (time-out or Ctrl-C), 5 (with --cancel) the cancel came too late: the\n"
    "run had taken every target and its new calibration is in use (or the check had ended).\n";

namespace {

struct CalibrateOptions {
    GridRequest grid;
    bool gridGiven = false;
    bool sideSpaceGiven = false;
    bool wait = false;
    bool cancel = false;
    long timeoutSeconds = 0;  // 0: no limit
};

// Parses the options; returns -1 when the command goes on, else the exit code.
int ReadOptions(const CtlContext& ctx, const CtlArgList& args, CalibrateOptions* opt) {
    CtlArgs in(args);
    std::string value;
    std::string problem;
    while (!in.Done()) {
        if (in.Flag("--help")) {
            ctx.out << kCalibrateHelp;
            return kExitOk;
        }
        if (in.Flag("--wait")) {
            opt->wait = true;
        } else if (in.Flag("--cancel")) {
            opt->cancel = true;
        } else if (in.Option("--grid", &value)) {
            if (!in.Error().empty()) return UsageError(ctx, "calibrate", in.Error());
            if (!ParseGrid(value, &opt->grid, &problem))
                return UsageError(ctx, "calibrate", problem);
            opt->gridGiven = true;
        } else if (in.Option("--side-space", &value)) {
            if (!in.Error().empty()) return UsageError(ctx, "calibrate", in.Error());
            if (!ParseSideSpace(value, &opt->grid, &problem)) {
                return UsageError(ctx, "calibrate", problem);
            }
            opt->sideSpaceGiven = true;
        } else if (in.Option("--timeout", &value)) {
            if (!in.Error().empty()) return UsageError(ctx, "calibrate", in.Error());
            if (!ParseWholeNumber(value, 0, INT_MAX / 1000, &opt->timeoutSeconds)) {
                return UsageError(ctx, "calibrate",
                                  "time-out '" + value + "' must be a whole number of seconds");
            }
        } else {
            return UsageError(ctx, "calibrate", "unknown argument '" + in.Current() + "'");
        }
    }
    if (opt->cancel && (opt->wait || opt->gridGiven || opt->sideSpaceGiven)) {
        return UsageError(ctx, "calibrate", "--cancel goes with nothing but --timeout");
    }
    if (opt->timeoutSeconds != 0 && !opt->wait && !opt->cancel) {
        return UsageError(ctx, "calibrate", "--timeout goes with --wait");
    }
    return -1;
}

// What is not given is taken from the driver's current grid when that one is usable.
void FillDefaults(const DriverStatus& now, CalibrateOptions* opt) {
    if (!opt->gridGiven) {
        bool usable = GridFits(now.refNx, now.refNy);
        opt->grid.cols = usable ? now.refNx : kDefaultGridCols;
        opt->grid.rows = usable ? now.refNy : kDefaultGridRows;
    }
    if (!opt->sideSpaceGiven) {
        opt->grid.sideSpace = now.sideSpace >= 1 ? now.sideSpace : kDefaultSideSpace;
    }
}

void WriteRequest(ShareBlock& block, const GridRequest& grid) {
    ShareStore(block.refNx, grid.cols);
    ShareStore(block.refNy, grid.rows);
    ShareStore(block.sideSpace, grid.sideSpace);
    // The driver takes the grid the moment it sees the request: the grid must be there first.
    std::atomic_ref<int32_t>(block.CalibF).store(1, std::memory_order_release);
}

enum class Phase { Waiting, Calibrating, Done };

const char* PhaseText(Phase phase) {
    switch (phase) {
        case Phase::Waiting:
            return "waiting for the driver to take the request";
        case Phase::Calibrating:
            return "calibrating: touch each target with the pen";
        case Phase::Done:
            return "calibration done, the driver is running";
    }
    return "";
}

// What became of this run, from the facts that carry its number. A run that stored nothing
// says why and fails, and so does one whose outcome is not known; one that stored its
// calibration is done and gives its capture spread.
int SayHowRunEnded(const CtlContext& ctx, const PublishedStatus& facts, int32_t state) {
    const std::string lastRun = facts.Fact(kRunFacts.outcome);
    if (lastRun == "refused") {
        ctx.err << "padlinkctl calibrate: the sensor refused to store the new calibration; "
                   "the driver uses it until it starts again. Calibrate again\n";
        return kExitNotRunning;
    }
    if (lastRun == "cancelled" || lastRun == "given-up") {
        ctx.err << "padlinkctl calibrate: the run "
                << (lastRun == "cancelled" ? "was cancelled" : "gave up")
                << "; the driver runs with the calibration of before the run\n";
        return kExitNotRunning;
    }
    if (lastRun != "stored") {
        ctx.err << "padlinkctl calibrate: the driver published no outcome of the run; whether "
                   "it stored a calibration is unknown\n";
        return kExitNotRunning;
    }
    ctx.out << PhaseText(Phase::Done) << " (driver state " << DriverStateText(state) << ")\n";
    if (!facts.Fact("spread-max").empty()) {
        ctx.out << "capture spread: mean " << facts.Fact("spread-mean") << " px, max "
                << facts.Fact("spread-max") << " px at target " << facts.Fact("spread-max-target")
                << "\n";
    }
    return kExitOk;
}

// Follows run `number`, the first one the driver takes after the request was written, to its
// outcome.
int FollowRun(const CtlContext& ctx, ShareBlock& block, long timeoutSeconds, long number) {
    bool first = true;
    Phase shown = Phase::Waiting;
    auto show = [&](bool taken, int32_t state) {
        const Phase phase = taken ? Phase::Calibrating : Phase::Waiting;
        if (!first && phase == shown) return true;
        ctx.out << PhaseText(phase) << " (driver state " << DriverStateText(state) << ")\n";
        ctx.out.flush();
        shown = phase;
        first = false;
        return true;
    };
    PublishedStatus ended;
    switch (FollowNumbered(ctx, block, kRunFacts, number, timeoutSeconds, &ended, show)) {
        case FollowEnd::Ended:
            return SayHowRunEnded(ctx, ended, ShareLoad(block.DriverState));
        case FollowEnd::Missed:
            ctx.err << "padlinkctl calibrate: a later run ended before the outcome of this one "
                       "was read; whether it stored a calibration is unknown\n";
            return kExitNotRunning;
        case FollowEnd::Stopped:
            ctx.err << "padlinkctl calibrate: the driver stopped before the calibration ended\n";
            return kExitNotRunning;
        case FollowEnd::GaveUp:
        case FollowEnd::Left:
            break;
    }
    if (ctx.Stopped()) {
        ctx.err << "padlinkctl calibrate: stopped waiting; the request stays with the driver\n";
    } else {
        ctx.err << "padlinkctl calibrate: stopped waiting after " << timeoutSeconds
                << " s; the request stays with the driver\n";
    }
    return kExitGaveUp;
}

// What became of the run or check that the cancel was sent to, from the facts that carry its
// number. It stored nothing (cancelled, or given up before the cancel came): the calibration of
// before is in use. A cancel that came too late, after the run had stored its record, is not
// a cancel: it has its own exit code.
int SayHowCancelEnded(const CtlContext& ctx, bool run, const std::string& outcome) {
    if (outcome == "cancelled") {
        ctx.out << (run ? "calibration cancelled; the driver runs with the calibration of "
                          "before the run\n"
                        : "check cancelled\n");
        return kExitOk;
    }
    if (outcome == "given-up") {
        ctx.out << (run ? "the run gave up before the cancel reached it; the driver runs with "
                          "the calibration of before the run\n"
                        : "the check gave up before the cancel reached it\n");
        return kExitOk;
    }
    if (outcome == "stored" || outcome == "refused") {
        ctx.err << "padlinkctl calibrate: the cancel came too late: the run had taken every "
                   "target, and its new calibration is in use"
                << (outcome == "stored" ? " (stored in the sensor)\n"
                                        : " (the sensor refused to store it)\n");
        return kExitTooLate;
    }
    if (outcome == "done" && !run) {
        ctx.err << "padlinkctl calibrate: the cancel came too late: the check had ended ("
                   "'padlinkctl status' shows its results)\n";
        return kExitTooLate;
    }
    ctx.err << "padlinkctl calibrate: the driver published no outcome; whether the cancel "
               "stopped the "
            << (run ? "run" : "check") << " is unknown\n";
    return kExitNotRunning;
}

// Cancels the run (or check) going on, by its number, and follows it to its outcome.
int CancelRun(const CtlContext& ctx, ShareBlock& block, long timeoutSeconds) {
    PublishedStatus facts;
    std::string problem;
    if (ShareLoad(block.DriverState) == Calibrating && !ReadDriverFacts(ctx, &facts, &problem)) {
        ctx.err << "padlinkctl calibrate: " << problem << "\n";
        return kExitNotRunning;
    }
    const long run = NumberGoingOn(facts, kRunFacts);
    const long check = run == 0 ? NumberGoingOn(facts, kCheckFacts) : 0;
    if (ShareLoad(block.DriverState) != Calibrating || (run == 0 && check == 0)) {
        ctx.err << "padlinkctl calibrate: no calibration run is going on; nothing to cancel\n";
        return kExitNotRunning;
    }
    if (!SendRunCancel(ctx, &problem)) {
        ctx.err << "padlinkctl calibrate: " << problem << "\n";
        return kExitNotRunning;
    }
    ctx.out << "cancel sent, waiting for the driver\n";
    ctx.out.flush();
    PublishedStatus ended;
    const NumberedFacts& kind = run != 0 ? kRunFacts : kCheckFacts;
    switch (FollowNumbered(ctx, block, kind, run != 0 ? run : check, timeoutSeconds, &ended)) {
        case FollowEnd::Ended:
            return SayHowCancelEnded(ctx, run != 0, ended.Fact(kind.outcome));
        case FollowEnd::Missed:
            return SayHowCancelEnded(ctx, run != 0, "");
        case FollowEnd::Stopped:
            ctx.err << "padlinkctl calibrate: the driver stopped before the run ended\n";
            return kExitNotRunning;
        case FollowEnd::GaveUp:
        case FollowEnd::Left:
            break;
    }
    ctx.err << "padlinkctl calibrate: stopped waiting; the cancel stays with the driver\n";
    return kExitGaveUp;
}

}  // namespace

int CalibrateCommand(const CtlContext& ctx, const CtlArgList& args) {
    CalibrateOptions opt;
    int early = ReadOptions(ctx, args, &opt);
    if (early >= 0) return early;

    ShareBlock* block = OpenDriverBlock(ctx);
    if (block == nullptr) {
        SayNotRunning(ctx);
        return kExitNotRunning;
    }
    if (opt.cancel) return CancelRun(ctx, *block, opt.timeoutSeconds);
    DriverStatus now = ReadDriverStatus(*block);
    if (now.DriverState == Stopped) {
        ctx.err << "padlinkctl calibrate: the driver is stopping; nothing was requested\n";
        return kExitNotRunning;
    }
    // A run reads the side space again when it stores its record: changing it now would store
    // a record that does not match the points just taken.
    if (now.DriverState == Calibrating) {
        ctx.err << "padlinkctl calibrate: a calibration is going on; nothing was requested\n";
        return kExitNotRunning;
    }
    FillDefaults(now, &opt);
    // The run to follow is the first one the driver takes after the request: the number of the
    // last one taken is noted before the request is written.
    PublishedStatus facts;
    std::string problem;
    if (opt.wait && !ReadDriverFacts(ctx, &facts, &problem)) {
        ctx.err << "padlinkctl calibrate: " << problem
                << "; the run could not be followed, so nothing was requested\n";
        return kExitNotRunning;
    }
    const long before = NumberFact(facts, kRunFacts.started);
    WriteRequest(*block, opt.grid);
    ctx.out << "calibration requested: grid " << opt.grid.cols << " x " << opt.grid.rows
            << ", side space " << opt.grid.sideSpace << "\n";
    if (!opt.wait) return kExitOk;
    return FollowRun(ctx, *block, opt.timeoutSeconds, before + 1);
}

}  // namespace padlink
