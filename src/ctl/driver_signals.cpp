// Signals to the driver whose pid its status file gives. The shared block has no field for a
// cancel or a check, and a signal reaches the driver whatever it is doing.
#include "ctl/driver_signals.h"

#include <signal.h>

#include "platform/linux/status_file.h"

namespace padlink {

bool ReadDriverFacts(const CtlContext& ctx, PublishedStatus* status) {
    const std::string path = ctx.statusFilePath.empty() ? StatusFilePath() : ctx.statusFilePath;
    return ReadStatusFile(path, status) && StatusWriterAlive(*status);
}

namespace {

bool SignalDriver(const CtlContext& ctx, int signal, int value, std::string* problem) {
    PublishedStatus status;
    if (!ReadDriverFacts(ctx, &status) || status.pid <= 0) {
        *problem = "the driver publishes no status file, so it cannot be reached";
        return false;
    }
    sigval carried{};
    carried.sival_int = value;
    if (sigqueue(static_cast<pid_t>(status.pid), signal, carried) != 0) {
        *problem = "the driver (pid " + std::to_string(status.pid) + ") cannot be signalled";
        return false;
    }
    return true;
}

}  // namespace

bool SendRunCancel(const CtlContext& ctx, std::string* problem) {
    return SignalDriver(ctx, SIGUSR1, 0, problem);
}

bool SendCheckRequest(const CtlContext& ctx, int columns, int rows, std::string* problem) {
    return SignalDriver(ctx, SIGUSR2, columns * 256 + rows, problem);
}

}  // namespace padlink
