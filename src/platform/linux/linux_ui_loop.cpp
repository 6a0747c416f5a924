// The user-interface thread on Linux: an event loop over the send timer, removals of hidraw
// devices reported by udev, changes of the X desktop's monitors, SIGINT/SIGTERM, which
// cancel the dialog as the platform would, SIGUSR1, which cancels a calibration run, and SIGUSR2,
// which asks for a check of the calibration.
#include <libudev.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/linux/linux_platform.h"
#include "platform/linux/linux_services.h"

namespace padlink {

namespace {

constexpr uint32_t kDeviceRemoveComplete = 0x8004;
constexpr uint32_t kDeviceArrival = 0x8000;

// Watches the hidraw subsystem; null when udev is not available (then no removal events).
udev_monitor* OpenHidrawMonitor() {
    udev* context = udev_new();
    if (context == nullptr) return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr) return nullptr;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        return nullptr;
    }
    return monitor;
}

void HandleUdevEvent(udev_monitor* monitor, const UiHandlers& handlers) {
    udev_device* device = udev_monitor_receive_device(monitor);
    if (device == nullptr) return;
    const char* action = udev_device_get_action(device);
    uint32_t event = 0;
    if (action != nullptr && std::strcmp(action, "remove") == 0) event = kDeviceRemoveComplete;
    if (action != nullptr && std::strcmp(action, "add") == 0) event = kDeviceArrival;
    udev_device_unref(device);
    if (event != 0 && handlers.onDeviceChange != nullptr)
        handlers.onDeviceChange(handlers.context, event);
}

// SIGUSR1 is padlinkctl's cancel of a calibration run, SIGUSR2 its check of the calibration with
// the grid of cells in the signal's value (columns * 256 + rows, 0 for the calibration's own);
// the others end the driver. The columns keep every bit above the rows, so that a value beyond
// that form (a negative one, say) reaches the check as a grid it refuses, not as another grid.
void TakeSignal(const signalfd_siginfo& info, const UiHandlers& handlers) {
    if (info.ssi_signo == SIGUSR1) {
        if (handlers.onStopRun != nullptr) handlers.onStopRun(handlers.context);
        return;
    }
    if (info.ssi_signo == SIGUSR2) {
        const int cells = info.ssi_code == SI_QUEUE ? info.ssi_int : 0;
        if (handlers.onCheck != nullptr)
            handlers.onCheck(handlers.context, cells >> 8, cells & 0xFF);
        return;
    }
    if (handlers.onCancel != nullptr) handlers.onCancel(handlers.context);
}

}  // namespace

SendTimer::~SendTimer() {
    if (fd_ >= 0) close(fd_);
}

int SendTimer::Fd() {
    if (fd_ < 0) fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    return fd_;
}

void SendTimer::Arm(uint32_t periodMs) {
    itimerspec period{};
    period.it_interval.tv_sec = periodMs / 1000;
    period.it_interval.tv_nsec = static_cast<long>(periodMs % 1000) * 1000000L;
    period.it_value = period.it_interval;
    timerfd_settime(Fd(), 0, &period, nullptr);
}

void LinuxPlatform::StartSendTimer(uint32_t periodMs) {
    sendTimer_.Arm(periodMs);
}
void LinuxPlatform::StopSendTimer() {
    sendTimer_.Arm(0);
}

void LinuxPlatform::RunUiLoop(const UiHandlers& handlers) {
    // The signals are blocked in every thread (main blocks them before any thread starts) and
    // taken here, on the user-interface thread, like any other event.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    udev_monitor* monitor = OpenHidrawMonitor();
    int udevFd = monitor != nullptr ? udev_monitor_get_fd(monitor) : -1;
    // RandR tells here when the sensor's monitor is unplugged, moved or resized.
    int screenFd = MonitorEventFd();
    if (handlers.onInit != nullptr) handlers.onInit(handlers.context);

    for (;;) {
        pollfd fds[4] = {{sendTimer_.Fd(), POLLIN, 0},
                         {signalFd, POLLIN, 0},
                         {udevFd, POLLIN, 0},
                         {screenFd, POLLIN, 0}};
        if (poll(fds, 4, -1) < 0) continue;
        if (fds[0].revents & POLLIN) {
            uint64_t expirations = 0;
            if (read(sendTimer_.Fd(), &expirations, sizeof expirations) > 0 && handlers.onTimer)
                handlers.onTimer(handlers.context);
        }
        if (fds[2].revents & POLLIN) HandleUdevEvent(monitor, handlers);
        // A lost X server shows as a hang-up: taking the events then ends the driver.
        if (fds[3].revents & (POLLIN | POLLHUP | POLLERR)) OnMonitorEvents();
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            if (read(signalFd, &info, sizeof info) > 0) {
                if (info.ssi_signo == SIGINT || info.ssi_signo == SIGTERM) {
                    Tell(Notice::Info,
                         info.ssi_signo == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM");
                }
                TakeSignal(info, handlers);
            }
        }
    }
}

}  // namespace padlink
