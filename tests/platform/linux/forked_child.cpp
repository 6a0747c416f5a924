// Forked children and unique section names for the Linux section tests.
#include "forked_child.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/linux/linux_platform.h"

namespace padlink::test {

namespace {
// Setting the descriptor to -1 makes a second call harmless. The destructor closes release_[1]
// again after Release, and by then the number could belong to another file.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}
}  // namespace

ForkedChild::ForkedChild(const std::function<int(ForkedChild&)>& body) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) std::abort();
    pid_ = fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
        // Each side drops the ends it does not use. If the parent kept ready_[1], WaitReady would
        // block instead of seeing the end of the pipe when the child dies early.
        CloseFd(ready_[0]);
        CloseFd(release_[1]);
        // _exit skips the exit handlers and stdio buffers inherited from the test process.
        _exit(body(*this));
    }
    CloseFd(ready_[1]);
    CloseFd(release_[0]);
}

ForkedChild::~ForkedChild() {
    // A child already waited for is not killed again, since its pid may have been reused.
    if (!waited_) {
        Kill();
        Wait();
    }
    CloseFd(ready_[0]);
    CloseFd(release_[1]);
}

void ForkedChild::ReadyThenWait() {
    char byte = 1;
    if (write(ready_[1], &byte, 1) != 1) _exit(90);
    // One byte or the end of the pipe: later children may hold a copy of its write end.
    (void)!read(release_[0], &byte, 1);
}

bool ForkedChild::WaitReady() {
    char byte = 0;
    return read(ready_[0], &byte, 1) == 1;
}

void ForkedChild::Release() {
    char byte = 1;
    (void)!write(release_[1], &byte, 1);
    CloseFd(release_[1]);
}

void ForkedChild::Kill() {
    kill(pid_, SIGKILL);
}

int ForkedChild::Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
    }
    waited_ = true;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by Kill gives 128 + 9 = 137.
    return 128 + WTERMSIG(status);
}

TestSectionName::TestSectionName() {
    static int counter = 0;
    // The pid separates processes running at once, the counter separates names within one.
    name_ = "ScwMapFileTest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

std::string TestSectionName::ShmName() const {
    return SectionShmName(name_.c_str());
}

TestSectionName::~TestSectionName() {
    shm_unlink(ShmName().c_str());
}

}  // namespace padlink::test
