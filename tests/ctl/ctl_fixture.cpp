// Test fixture for padlinkctl.
#include "ctl_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace padlink::test {

TempFolder::TempFolder() {
    char pattern[] = "/tmp/padlinkctl-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string UniqueSectionName() {
    static std::atomic<int> counter{0};
    return "padlinkctl-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

ChildHolder::ChildHolder(const std::string& sectionName) : name_(sectionName) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0) return;
    if (pipe(release) != 0) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        // The child must give up its copy of the write end: while it held one, the read below
        // would never see the end of the pipe and Release() would wait for ever.
        close(release[1]);
        LinuxPlatform plat{LinuxOptions{}};
        char ok = plat.CreateSection(sectionName.c_str(), kShareBlockSize) != nullptr ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        char byte;
        while (read(release[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char ok = 0;
    bool started = pid > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
    releaseFd_ = release[1];
    pid_ = pid;
    if (!started) Release();
}

void ChildHolder::Release() {
    // Closing comes first, since the child leaves its loop only at the end of the pipe; waiting
    // before that would block for ever. Both fields go back to -1, so a second call does nothing.
    if (releaseFd_ >= 0) close(releaseFd_);
    releaseFd_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void ChildHolder::ReleaseAfter(int ms) {
    releaser_ = std::thread([this, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        Release();
    });
}

ChildHolder::~ChildHolder() {
    // The timed thread uses this object, so it has to finish first; the Release() below then finds
    // nothing left to do.
    if (releaser_.joinable()) releaser_.join();
    Release();
    shm_unlink(SectionShmName(name_.c_str()).c_str());
}

DriverStandIn::DriverStandIn(const std::string& lockPath) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        // Nothing of the test's is kept open: a pipe whose end it held would never close.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != ready[1]) close(fd);
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        sigset_t taken;
        sigemptyset(&taken);
        sigaddset(&taken, SIGUSR1);
        sigaddset(&taken, SIGUSR2);
        sigaddset(&taken, SIGRTMIN);
        // By default these signals would end the process. Blocked, they stay pending until
        // sigwaitinfo() takes them, and this comes before the first report so that a test may
        // signal at once.
        sigprocmask(SIG_BLOCK, &taken, nullptr);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // F_SETLK fails at once when another process has the lock, and the zeroed l_start and
        // l_len cover the whole file. The first report is {1, 0} for a lock held; later ones are a
        // signal number and its value.
        int report[2] = {fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0, 0};
        if (write(ready[1], report, sizeof report) != sizeof report || report[0] == 0) _exit(1);
        for (;;) {
            siginfo_t info{};
            const int signal = sigwaitinfo(&taken, &info);
            if (signal < 0) continue;
            report[0] = signal;
            report[1] = info.si_value.sival_int;
            if (write(ready[1], report, sizeof report) != sizeof report) _exit(1);
        }
    }
    close(ready[1]);
    reports_ = ready[0];
    int report[2] = {0, 0};
    if (pid > 0 && read(reports_, report, sizeof report) == sizeof report && report[0] == 1) {
        pid_ = pid;
    } else if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

DriverStandIn::~DriverStandIn() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (reports_ >= 0) close(reports_);
}

bool DriverStandIn::NextSignal(int* signal, int* value, int limitMs) {
    pollfd ready{reports_, POLLIN, 0};
    int report[2] = {0, 0};
    if (poll(&ready, 1, limitMs) != 1 || read(reports_, report, sizeof report) != sizeof report)
        return false;
    *signal = report[0];
    *value = report[1];
    return true;
}

bool DriverStandIn::TookNothing() {
    // Signals waiting for it are taken lowest number first: SIGUSR1 and SIGUSR2 before this.
    if (pid_ <= 0 || sigqueue(pid_, SIGRTMIN, sigval{}) != 0) return false;
    int signal = 0;
    int value = 0;
    return NextSignal(&signal, &value) && signal == SIGRTMIN;
}

pid_t CtlTest::DriverPid() {
    return Driver().Pid();
}

DriverStandIn& CtlTest::Driver() {
    if (!driver_) driver_ = std::make_unique<DriverStandIn>(ctx_.instanceLockPath);
    return *driver_;
}

void CtlTest::SetFacts(const std::vector<std::pair<std::string, std::string>>& facts) {
    published_.pid = DriverPid();
    // published_ lasts for the whole test, so facts from earlier calls are written again unless
    // replaced or withdrawn.
    for (const auto& [key, value] : facts) published_.SetFact(key, value);
    ASSERT_TRUE(WriteStatusFile(ctx_.statusFilePath, published_));
}

void CtlTest::SetUp() {
    ASSERT_FALSE(runtime_.Path().empty());
    sectionName_ = UniqueSectionName();
    block_ = static_cast<ShareBlock*>(plat_.CreateSection(sectionName_.c_str(), kShareBlockSize));
    ASSERT_NE(block_, nullptr);
    ctx_.sectionName = sectionName_;
    ctx_.stop = &stop_;
    ctx_.calWindowPath = runtime_.Path() + "/SCWCAL_WINDOW";
    ctx_.statusFilePath = runtime_.Path() + "/padlink.status";
    ctx_.instanceLockPath = runtime_.Path() + "/padlink.lock";
}

void CtlTest::TearDown() {
    driver_.reset();
    shm_unlink(SectionShmName(sectionName_.c_str()).c_str());
}

}  // namespace padlink::test
