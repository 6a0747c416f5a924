// padlinkctl calibrate: asks the driver for a calibration run and, if asked, follows it.
#include <atomic>
#include <climits>

#include "ctl/ctl_args.h"
#include "ctl/ctl_commands.h"
#include "ctl/driver_block.h"
#include "ctl/driver_signals.h"
#include "ctl/driver_status.h"
#include "ctl/grid_request.h"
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
    "  --cancel           cancel the run going on (SIGUSR1 to the driver) and wait until the\n"
    "                     driver is running again with the calibration of before\n"
    "\n"
    "A refused value writes nothing. No request is made while a run is going on.\n"
    "\n"
    "Exit codes: 0 requested (with --wait: calibrated; with --cancel: cancelled), 1 the\n"
    "driver is not running, is calibrating already (with --cancel: is not calibrating),\n"
    "stopped before the run ended, or (with --wait) the run stored nothing: the sensor\n"
    "refused the new calibration, or the run was cancelled or gave up, 2 usage error or\n"
    "refused value, 3 stopped waiting (time-out or Ctrl-C).\n";

namespace {

constexpr int kPollMs = 100;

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

// What became of the run that has just ended, from the driver's last-run fact. The driver
// publishes it before it runs again, so the fact read once the run has ended is this run's. A
// run that stored nothing says why and fails; one that stored its calibration is done and gives
// its capture spread.
int SayHowRunEnded(const CtlContext& ctx, int32_t state) {
    PublishedStatus facts;
    const std::string lastRun = ReadDriverFacts(ctx, &facts) ? facts.Fact("last-run") : "";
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
    ctx.out << PhaseText(Phase::Done) << " (driver state " << DriverStateText(state) << ")\n";
    if (!facts.Fact("spread-max").empty()) {
        ctx.out << "capture spread: mean " << facts.Fact("spread-mean") << " px, max "
                << facts.Fact("spread-max") << " px at target " << facts.Fact("spread-max-target")
                << "\n";
    }
    return kExitOk;
}

// Follows the run: the request is taken when the driver clears it (it shows Calibrating at
// the same moment), and the run ends when the driver is Running again.
int FollowRun(const CtlContext& ctx, ShareBlock& block, long timeoutSeconds) {
    uint64_t start = ctx.plat.NowMs();
    bool taken = false;
    bool first = true;
    Phase shown = Phase::Waiting;
    for (;;) {
        int32_t state = ShareLoad(block.DriverState);
        int32_t request = ShareLoad(block.CalibF);
        if (state == Stopped || !DriverStillThere(&block)) {
            ctx.err << "padlinkctl calibrate: the driver stopped before the calibration ended\n";
            return kExitNotRunning;
        }
        taken = taken || request == 0 || state == Calibrating;
        Phase phase = !taken ? Phase::Waiting : state == Running ? Phase::Done : Phase::Calibrating;
        if (phase == Phase::Done) return SayHowRunEnded(ctx, state);
        if (first || phase != shown) {
            ctx.out << PhaseText(phase) << " (driver state " << DriverStateText(state) << ")\n";
            ctx.out.flush();
            shown = phase;
            first = false;
        }
        if (ctx.WaitedFor(start, timeoutSeconds)) {
            ctx.err << "padlinkctl calibrate: stopped waiting after " << timeoutSeconds
                    << " s; the request stays with the driver\n";
            return kExitGaveUp;
        }
        if (!ctx.Nap(kPollMs)) {
            ctx.err << "padlinkctl calibrate: stopped waiting; the request stays with the driver\n";
            return kExitGaveUp;
        }
    }
}

// Cancels the run going on and follows the driver back to running; the driver's last-run fact
// tells whether the cancel stopped the run or came after it had ended.
int CancelRun(const CtlContext& ctx, ShareBlock& block, long timeoutSeconds) {
    if (ShareLoad(block.DriverState) != Calibrating) {
        ctx.err << "padlinkctl calibrate: no calibration run is going on; nothing to cancel\n";
        return kExitNotRunning;
    }
    std::string problem;
    if (!SendRunCancel(ctx, &problem)) {
        ctx.err << "padlinkctl calibrate: " << problem << "\n";
        return kExitNotRunning;
    }
    ctx.out << "cancel sent, waiting for the driver\n";
    ctx.out.flush();
    const uint64_t start = ctx.plat.NowMs();
    while (ShareLoad(block.DriverState) != Running) {
        if (ShareLoad(block.DriverState) == Stopped || !DriverStillThere(&block)) {
            ctx.err << "padlinkctl calibrate: the driver stopped before the run ended\n";
            return kExitNotRunning;
        }
        if (ctx.WaitedFor(start, timeoutSeconds) || !ctx.Nap(kPollMs)) {
            ctx.err << "padlinkctl calibrate: stopped waiting; the cancel stays with the driver\n";
            return kExitGaveUp;
        }
    }
    PublishedStatus facts;
    const bool cancelled = ReadDriverFacts(ctx, &facts) && facts.Fact("last-run") == "cancelled";
    ctx.out << (cancelled ? "calibration cancelled; the driver runs with the calibration of "
                            "before the run\n"
                          : "the run ended before the cancel reached it\n");
    return kExitOk;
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
    WriteRequest(*block, opt.grid);
    ctx.out << "calibration requested: grid " << opt.grid.cols << " x " << opt.grid.rows
            << ", side space " << opt.grid.sideSpace << "\n";
    if (!opt.wait) return kExitOk;
    return FollowRun(ctx, *block, opt.timeoutSeconds);
}

}  // namespace padlink
