// The companion's calibration window on Linux, reached through its Unix socket.
//
// A window that stops answering, or goes away, is dropped for the rest of the run with one
// debug line, so that a hung companion never holds up a calibration; the next run looks for it
// again.
#include "platform/linux/linux_platform.h"
#include "platform/linux/linux_services.h"

namespace padlink {

CalWindowConnection::~CalWindowConnection() {
    CloseCalSocket(fd_);
}

bool CalWindowConnection::Connect() {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseCalSocket(fd_);
    fd_ = ConnectCalWindow(CalWindowPath());
    return fd_ >= 0;
}

std::optional<CalSendResult> CalWindowConnection::Send(const CalWireMessage& message,
                                                       int timeoutMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0) return std::nullopt;
    CalSendResult result = SendCalWire(fd_, message, timeoutMs);
    if (result == CalSendResult::Answered) return result;
    CloseCalSocket(fd_);
    fd_ = -1;
    return result;
}

bool LinuxPlatform::FindCalWindow() {
    return calWindow_.Connect();
}

void LinuxPlatform::SendCalMessage(int message, int wParam, int lParam) {
    std::optional<CalSendResult> result =
        calWindow_.Send({message, wParam, lParam}, options_.calWindowMs);
    if (!result || *result == CalSendResult::Answered) return;
    DebugOut(*result == CalSendResult::TimedOut
                 ? "SCWCAL_WINDOW does not answer, calibration goes on without it"
                 : "SCWCAL_WINDOW has closed, calibration goes on without it");
}

}  // namespace padlink
