// What padlinkctl asks of the driver beyond the shared block, on Windows: registered window
// messages posted to the driver's main dialog (win32_requests.h), found among the windows of the
// process that the status file names. A status file left by a driver that was killed names a pid
// that owns no such dialog, and nothing is sent.
#include "ctl/driver_signals.h"
#include "platform/win32/win32_requests.h"

namespace padlink {

namespace {

std::string Unreachable(const PublishedStatus& status, bool read) {
    if (!read) return "the driver publishes no status file, so it cannot be reached";
    return "the status file names pid " + std::to_string(status.pid) +
           ", which is not this user's running driver (it has no window \"" + kDriverDialogCaption +
           "\"), so the driver cannot be reached";
}

bool PostToDriver(const CtlContext& ctx, const char* name, WPARAM wParam, LPARAM lParam,
                  std::string* problem) {
    PublishedStatus status;
    if (!ReadDriverFacts(ctx, &status, problem)) return false;
    HWND dialog = FindDriverDialog(status.pid);
    const UINT message = RequestMessage(name);
    if (dialog == nullptr) {
        *problem = Unreachable(status, true);
        return false;
    }
    if (message == 0 || !PostMessageA(dialog, message, wParam, lParam)) {
        *problem = "the driver (pid " + std::to_string(status.pid) + ") cannot be sent a message";
        return false;
    }
    return true;
}

}  // namespace

bool ReadDriverFacts(const CtlContext& ctx, PublishedStatus* status, std::string* problem) {
    const bool read = ReadStatusFile(ctx.StatusPath(), status);
    if (read && StatusWriterRuns(*status, ctx.LockPath())) return true;
    if (problem != nullptr) *problem = Unreachable(*status, read);
    return false;
}

bool SendRunCancel(const CtlContext& ctx, std::string* problem) {
    return PostToDriver(ctx, kStopRunMessageName, 0, 0, problem);
}

bool SendCheckRequest(const CtlContext& ctx, int columns, int rows, std::string* problem) {
    return PostToDriver(ctx, kCheckMessageName, static_cast<WPARAM>(columns),
                        static_cast<LPARAM>(rows), problem);
}

}  // namespace padlink
