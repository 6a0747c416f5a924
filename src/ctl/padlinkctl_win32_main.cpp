// padlinkctl.exe: the companion tool of the Padlink driver on Windows (state, calibration,
// check), over the driver's shared block, its status file and its main dialog. A console
// program: Ctrl+C ends a waiting command through its own path.
#include <atomic>
#include <iostream>
#include <string>

#include "core/version.h"
#include "ctl/ctl_commands.h"
#include "platform/win32/win32_platform.h"

namespace {

// Picks a command by the first argument and returns its exit code. Help and version are answered
// before the platform object exists, so they work without a driver. The five commands share one
// context, which holds the platform, the output streams and a stop flag that the console handler
// sets.
const char* const kHelp =
    "Usage: padlinkctl COMMAND [OPTIONS]\n"
    "\n"
    "Talks to the running Padlink driver through its shared block.\n"
    "\n"
    "Commands:\n"
    "  status      the driver's state, the sensor and the calibration grid (--json)\n"
    "  calibrate   ask for a calibration run, and follow it with --wait\n"
    "  targets     serve the calibration window that shows the targets of a run\n"
    "  watch       the driver's state on one live line\n"
    "  check       check the calibration at points it was not made at\n"
    "\n"
    "'padlinkctl COMMAND --help' tells more about each.\n"
    "\n"
    "Exit codes: 0 ok, 1 the driver is not running or stopped, 2 usage error,\n"
    "3 stopped waiting (time-out or Ctrl-C), 4 the calibration window cannot be served,\n"
    "5 a cancel came too late: the run had already stored its new calibration.\n";

// Atomic because Windows calls the console handler on a thread of its own while the command runs
// on the main one.
std::atomic<bool> gStop{false};

BOOL WINAPI OnConsoleEvent(DWORD) {
    gStop = true;
    // TRUE marks the event as handled. On Ctrl+C the default handler, which ends the process at
    // once, then does not run, and the command can finish by itself.
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace padlink;
    if (argc < 2) {
        std::cerr << kHelp;
        return kExitUsage;
    }
    std::string command = argv[1];
    // With no further arguments both pointers are equal and the list is empty.
    CtlArgList args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        if (command == "help" && !args.empty()) {
            // Turns "help status" into "status --help". The name is copied out first because the
            // assign replaces the list it comes from, along with anything typed after it.
            command = args[0];
            args.assign(1, "--help");
        } else {
            std::cout << kHelp;
            return kExitOk;
        }
    }
    if (command == "--version") {
        std::cout << "padlinkctl " << kVersion << "\n";
        return kExitOk;
    }

    Win32Platform plat(Win32Options{});
    CtlContext ctx{plat, std::cout, std::cerr};
    // Set before the dispatch, so a command has the flag from its start.
    ctx.stop = &gStop;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);

    if (command == "status") return StatusCommand(ctx, args);
    if (command == "calibrate") return CalibrateCommand(ctx, args);
    if (command == "targets") return TargetsCommand(ctx, args);
    if (command == "watch") return WatchCommand(ctx, args);
    if (command == "check") return CheckCommand(ctx, args);
    std::cerr << "padlinkctl: unknown command '" << command << "'\n" << kHelp;
    return kExitUsage;
}
