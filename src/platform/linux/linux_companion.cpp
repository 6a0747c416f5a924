// The companion's calibration window on Linux, reached through its Unix socket.
//
// A window that stops answering, or goes away, is dropped for the rest of the run with one
// debug line, so that a hung companion never holds up a calibration; the next run looks for it
// again.
#include <mutex>

#include "companion/companion_socket.h"
#include "platform/linux/linux_platform.h"

namespace padlink {

namespace {
std::mutex gWindowMutex;
int gWindowFd = -1;
}  // namespace

bool LinuxPlatform::FindCalWindow() {
    std::lock_guard<std::mutex> lock(gWindowMutex);
    CloseCalSocket(gWindowFd);
    gWindowFd = ConnectCalWindow(CalWindowPath());
    return gWindowFd >= 0;
}

void LinuxPlatform::SendCalMessage(int message, int wParam, int lParam) {
    std::lock_guard<std::mutex> lock(gWindowMutex);
    if (gWindowFd < 0) return;
    CalSendResult result = SendCalWire(gWindowFd, {message, wParam, lParam}, options_.calWindowMs);
    if (result == CalSendResult::Answered) return;
    CloseCalSocket(gWindowFd);
    gWindowFd = -1;
    DebugOut(result == CalSendResult::TimedOut
                 ? "SCWCAL_WINDOW does not answer, calibration goes on without it"
                 : "SCWCAL_WINDOW has closed, calibration goes on without it");
}

}  // namespace padlink
