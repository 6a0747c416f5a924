// Signals to the driver whose pid its status file gives. The shared block has no field for a
// cancel or a check, and a signal reaches the driver whatever it is doing.
//
// A signal goes only to a process proven to be this user's running driver: the one that holds
// the driver's instance lock, owned by this user. A status file left behind by a driver that was
// killed names a pid that some unrelated process may have by now, and SIGUSR1 or SIGUSR2 would
// end that process. The signal is sent through a pidfd opened before the last proof, so the pid
// cannot pass to another process between the proof and the signal.
#include "ctl/driver_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
// The C library's header declares its pidfd functions without C linkage for C++ (in the
// version this is built with); inside this block they have it whether the header says so or not.
extern "C" {
#include <sys/pidfd.h>
}

#include <cstring>

#include "companion/runtime_dir.h"
#include "platform/linux/status_file.h"

namespace padlink {

namespace {

// Whether the process `pid` runs as this user.
bool OwnedByThisUser(long pid) {
    struct stat st {};
    const std::string proc = "/proc/" + std::to_string(pid);
    return stat(proc.c_str(), &st) == 0 && st.st_uid == geteuid();
}

// Why the driver cannot be reached: no status file (and why there is none), or a file that
// names no running driver of this user.
std::string Unreachable(const CtlContext& ctx, const PublishedStatus& status, bool read) {
    if (!read) {
        std::string problem;
        if (ctx.statusFilePath.empty() && RuntimeDir(&problem).empty()) {
            return "the driver cannot be reached: " + problem;
        }
        return "the driver publishes no status file, so it cannot be reached";
    }
    return "the status file names pid " + std::to_string(status.pid) +
           ", which is not this user's running driver (it does not hold the driver's instance "
           "lock), so the driver cannot be reached";
}

// Sends `signal` with `value` to the process of `pidfd`, as sigqueue would.
bool SendThrough(int pidfd, int signal, int value) {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    info.si_signo = signal;
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    info.si_value.sival_int = value;
    return pidfd_send_signal(pidfd, signal, &info, 0) == 0;
}

}  // namespace

bool ReadDriverFacts(const CtlContext& ctx, PublishedStatus* status, std::string* problem) {
    const bool read = ReadStatusFile(ctx.StatusPath(), status);
    if (read && StatusWriterRuns(*status, ctx.LockPath())) return true;
    if (problem != nullptr) *problem = Unreachable(ctx, *status, read);
    return false;
}

namespace {

bool SignalDriver(const CtlContext& ctx, int signal, int value, std::string* problem) {
    PublishedStatus status;
    if (!ReadDriverFacts(ctx, &status, problem)) return false;
    const pid_t pid = static_cast<pid_t>(status.pid);  // in range: proven above
    const int pidfd = pidfd_open(pid, 0);
    // Proven again with the pidfd open: a process that had the pid when it was opened and still
    // holds the lock now is the driver, and the pidfd stays with that process.
    const bool proven =
        pidfd >= 0 && StatusWriterRuns(status, ctx.LockPath()) && OwnedByThisUser(status.pid);
    const bool sent = proven && SendThrough(pidfd, signal, value);
    if (pidfd >= 0) close(pidfd);
    if (!proven) {
        *problem = Unreachable(ctx, status, true);
        return false;
    }
    if (!sent) {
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
