// The cancel of a calibration run: SIGUSR1 to the driver whose pid its status file gives. The
// shared block has no field for it, and a signal reaches the driver whatever it is doing.
#include "ctl/run_cancel.h"

#include <signal.h>

#include "platform/linux/status_file.h"

namespace padlink {

bool ReadDriverFacts(const CtlContext& ctx, PublishedStatus* status) {
    const std::string path = ctx.statusFilePath.empty() ? StatusFilePath() : ctx.statusFilePath;
    return ReadStatusFile(path, status) && StatusWriterAlive(*status);
}

bool SendRunCancel(const CtlContext& ctx, std::string* problem) {
    PublishedStatus status;
    if (!ReadDriverFacts(ctx, &status) || status.pid <= 0) {
        *problem = "the driver publishes no status file, so it cannot be reached";
        return false;
    }
    if (kill(static_cast<pid_t>(status.pid), SIGUSR1) != 0) {
        *problem = "the driver (pid " + std::to_string(status.pid) + ") cannot be signalled";
        return false;
    }
    return true;
}

}  // namespace padlink
