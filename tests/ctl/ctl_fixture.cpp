// Test fixture for padlinkctl.
#include "ctl_fixture.h"

#include <sys/mman.h>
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
    if (releaser_.joinable()) releaser_.join();
    Release();
    shm_unlink(("/" + name_).c_str());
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
}

void CtlTest::TearDown() {
    shm_unlink(("/" + sectionName_).c_str());
}

}  // namespace padlink::test
