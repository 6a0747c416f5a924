// The user-interface thread on Linux: the send timer and SIGINT/SIGTERM as cancelling the dialog.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/linux/linux_platform.h"

namespace padlink {

namespace {
int gTimerFd = -1;

int TimerFd() {
    if (gTimerFd < 0) gTimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    return gTimerFd;
}

void ArmTimer(uint32_t periodMs) {
    itimerspec spec{};
    spec.it_interval.tv_sec = periodMs / 1000;
    spec.it_interval.tv_nsec = static_cast<long>(periodMs % 1000) * 1000000L;
    spec.it_value = spec.it_interval;
    timerfd_settime(TimerFd(), 0, &spec, nullptr);
}
}  // namespace

void LinuxPlatform::StartSendTimer(uint32_t periodMs) { ArmTimer(periodMs); }
void LinuxPlatform::StopSendTimer() { ArmTimer(0); }

void LinuxPlatform::RunUiLoop(const UiHandlers& handlers) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);

    for (;;) {
        pollfd fds[2] = {{TimerFd(), POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents & POLLIN) {
            uint64_t expirations = 0;
            if (read(TimerFd(), &expirations, sizeof expirations) > 0 && handlers.onTimer)
                handlers.onTimer(handlers.context);
        }
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            if (read(signalFd, &info, sizeof info) > 0 && handlers.onCancel)
                handlers.onCancel(handlers.context);
        }
    }
}

}  // namespace padlink
