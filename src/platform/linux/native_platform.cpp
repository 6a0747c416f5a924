// The Linux backend as the program's native platform.
#include "platform/native_platform.h"

#include <signal.h>

#include "platform/linux/linux_platform.h"

namespace padlink {

std::unique_ptr<Platform> CreateNativePlatform(const NativeOptions& options, std::string*) {
    // SIGINT and SIGTERM cancel the dialog, SIGUSR1 cancels a calibration run and SIGUSR2 asks
    // for a check of the calibration, on the
    // user-interface thread: they are blocked here, before any thread starts, so that every
    // thread inherits the mask and the event loop alone takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    LinuxOptions linux;
    linux.configDir = options.configDir;
    linux.sensor = options.sensor;
    linux.simulateScript = options.simulateScript;
    linux.simulated = options.simulated;
    linux.pointer = options.pointer;
    linux.output = options.output;
    // Under the journal the debug lines are kept at their own priority, which the journal can
    // filter; on a terminal they would bury the person's lines unless asked for.
    linux.journal = StderrIsJournal();
    linux.debugToStderr = options.verbose || linux.journal;
    linux.isDriver = true;
    return std::make_unique<LinuxPlatform>(linux);
}

// --autostart and --register-event-source are Windows's; here the user unit starts the driver
// and the journal keeps its lines.
int RunSystemTask(const std::string& task, std::string* message) {
    const std::string option = task.rfind("autostart", 0) == 0 ? "autostart" : task;
    *message = "--" + option +
               " is for Windows; here the user unit starts the driver (systemctl --user enable "
               "padlink) and the journal keeps its lines";
    return 2;
}

}  // namespace padlink
