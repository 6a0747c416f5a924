// padlinkctl targets: the companion's calibration window "SCWCAL_WINDOW".
#include "companion/companion_socket.h"
#include "ctl/ctl_args.h"
#include "ctl/ctl_commands.h"
#include "ctl/driver_block.h"
#include "ctl/driver_signals.h"
#include "ctl/grid_request.h"
#include "ctl/target_progress.h"
#include "ctl/target_window.h"

namespace padlink {

// Serves the calibration window's socket from one loop that hands each message to TargetProgress,
// prints it and, where a display could be opened, shows it in the X window. The loop waits on the
// socket and the display connection together, in short steps so that Ctrl-C is noticed. Whether a
// run is on decides what Esc, a departing client and Ctrl-C mean. A message is answered only after
// it has been printed and shown, because the driver waits for that answer.
const char* const kTargetsHelp =
    "Usage: padlinkctl targets [--no-window] [--repeat] [--output NAME]\n"
    "\n"
    "Serves the calibration window \"SCWCAL_WINDOW\" to which the driver sends its targets\n"
    "during a calibration run (a socket in $XDG_RUNTIME_DIR, else in /tmp). On an X display\n"
    "it shows a full-screen window with the current target, the targets already captured\n"
    "and the count, and closes it once the calibration has been handed to the sensor or the\n"
    "run has ended otherwise; Esc in the window cancels the run. Each\n"
    "message is also printed on a line of its own. Start it before 'padlinkctl calibrate'.\n"
    "\n"
    "  --no-window   only print the messages, even on a display\n"
    "  --repeat      serve one run after another until Ctrl-C (default: end after one run)\n"
    "  --output NAME cover the monitor NAME, the one the driver was given with --output\n"
    "                (default: the primary monitor)\n"
    "\n"
    "Exit codes: 0 a run was served to its end (with --repeat: ended by Ctrl-C between runs),\n"
    "1 the driver left before the run ended, 2 usage error, 3 Ctrl-C during a run or before\n"
    "any, 4 the window cannot be served (another one is being served, or no socket).\n";

namespace {

// Longest single wait in ms, and so about the longest a Ctrl-C goes unnoticed while nothing
// arrives.
constexpr int kWaitStepMs = 100;

// The number of targets of the run that starts, from the grid in the driver's block.
int RunTotal(const CtlContext& ctx, ShareBlock** block) {
    // Opened on first need and kept in the caller's pointer, so later runs under --repeat reuse
    // it. A failed open leaves null and is tried again when the next run starts.
    if (*block == nullptr) *block = OpenDriverBlock(ctx);
    if (*block == nullptr) return 0;
    int cols = ShareLoad((*block)->refNx);
    int rows = ShareLoad((*block)->refNy);
    // A grid of 5 by 4 that GridFits accepts gives 20; one it refuses gives 0, the same as having
    // no block, and the run is served all the same.
    return GridFits(cols, rows) ? cols * rows : 0;
}

// Esc in the window cancels the run, as 'padlinkctl calibrate --cancel' does; the driver then
// ends the run with the message that closes the window.
void CancelFromWindow(const CtlContext& ctx) {
    // This only asks. The run's state stays as it is until the loop sees the closing message or
    // the client leaves.
    std::string problem;
    if (SendRunCancel(ctx, &problem)) {
        ctx.out << "Esc: cancel sent to the driver\n";
    } else {
        ctx.err << "padlinkctl targets: " << problem << "\n";
    }
    ctx.out.flush();
}

}  // namespace

int TargetsCommand(const CtlContext& ctx, const CtlArgList& args) {
    bool noWindow = false;
    bool repeat = false;
    std::string output;
    CtlArgs in(args);
    while (!in.Done()) {
        if (in.Flag("--help")) {
            ctx.out << kTargetsHelp;
            return kExitOk;
        }
        if (in.Flag("--no-window")) {
            noWindow = true;
        } else if (in.Flag("--repeat")) {
            repeat = true;
        } else if (in.Option("--output", &output)) {
            // Option also returns true when it matched but failed, so its error has to be looked
            // at here.
            if (!in.Error().empty()) return UsageError(ctx, "targets", in.Error());
        } else {
            return UsageError(ctx, "targets", "unknown argument '" + in.Current() + "'");
        }
    }

    std::string path = ctx.calWindowPath.empty() ? CalWindowPath() : ctx.calWindowPath;
    CalWindowServer server;
    // The socket is claimed before any window is opened, so a second instance stops here without
    // covering the screen.
    switch (server.Listen(path)) {
        case CalWindowServer::ListenResult::Ok:
            break;
        case CalWindowServer::ListenResult::InUse:
            ctx.err << "padlinkctl targets: a calibration window is already served at " << path
                    << "\n";
            return kExitWindowBusy;
        case CalWindowServer::ListenResult::Failed:
            ctx.err << "padlinkctl targets: cannot serve the calibration window at " << path
                    << "\n";
            return kExitWindowBusy;
    }
    TargetWindow window;
    // With --no-window the display is never tried. A failed Open is not fatal: the run is then
    // served in print only.
    bool useWindow = !noWindow && window.Open(ctx.display, output);
    if (!noWindow && !useWindow) {
        ctx.err << "padlinkctl targets: no X display, the targets are printed only\n";
    }
    ctx.out << "serving SCWCAL_WINDOW at " << path << "\n";
    ctx.out.flush();

    TargetProgress progress;
    ShareBlock* block = nullptr;
    bool inRun = false;
    for (;;) {
        if (ctx.Stopped()) {
            window.Hide();
            // Idle under --repeat is a normal place to stop. Without --repeat, getting here means
            // that the one run to serve has not completed.
            return repeat && !inRun ? kExitOk : kExitGaveUp;
        }
        CalWireMessage msg;
        // A descriptor of -1 stands for having no display to wait on.
        switch (server.Wait(&msg, kWaitStepMs, useWindow ? window.ConnectionFd() : -1)) {
            case CalWindowServer::WaitResult::Timeout:
            case CalWindowServer::WaitResult::Interrupted:
                continue;
            case CalWindowServer::WaitResult::Extra:
                // DrainEvents stands first so that events are read outside a run too; left unread,
                // they would keep waking the wait.
                if (window.DrainEvents() && inRun) CancelFromWindow(ctx);
                continue;
            case CalWindowServer::WaitResult::Failed:
                ctx.err << "padlinkctl targets: the calibration window's socket failed\n";
                return kExitWindowBusy;
            case CalWindowServer::WaitResult::ClientLeft:
                // Between runs a client may come and go without consequence; during one, its
                // leaving ends the run.
                if (!inRun) continue;
                ctx.err << "padlinkctl targets: the driver left before the calibration ended\n";
                window.Hide();
                inRun = false;
                if (!repeat) return kExitNotRunning;
                continue;
            case CalWindowServer::WaitResult::Message:
                break;
        }
        CalEvent event = ClassifyCalMessage(msg);
        // A target outside a run also opens one, so a window that missed the start message still
        // follows the run. Begin comes before Take, so that this first message counts towards the
        // new run.
        if (event == CalEvent::Start || (event == CalEvent::Target && !inRun)) {
            progress.Begin(RunTotal(ctx, &block));
            inRun = true;
        }
        progress.Take(msg);
        ctx.out << progress.Describe(msg, event) << "\n";
        ctx.out.flush();
        // The driver waits for the answer, so it comes once the window shows the message.
        if (useWindow && event == CalEvent::Stored) window.Hide();
        // inRun is still set when the Stored message is handled, so that event is excluded by
        // name; otherwise the window just hidden would come back.
        if (useWindow && inRun && event != CalEvent::Stored && event != CalEvent::Other) {
            window.Show(progress);
        }
        server.Answer(1);
        // The run is closed only after the answer has gone out, so returning here does not leave
        // the driver waiting on its last message.
        if (event == CalEvent::Stored) {
            inRun = false;
            if (!repeat) return kExitOk;
        }
    }
}

}  // namespace padlink
