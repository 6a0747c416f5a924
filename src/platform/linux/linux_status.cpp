// The driver's status file: published once this process is the user's one driver, withdrawn
// when it ends.
#include <unistd.h>

#include <climits>

#include "platform/linux/linux_platform.h"

namespace padlink {

namespace {

std::string WorkingFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? path : "";
}

}  // namespace

void LinuxPlatform::PublishStatus() {
    std::unique_lock<std::mutex> lock(statusMutex_);
    status_.pid = getpid();
    status_.settingsFolders = SettingsSearchOrder();
    status_.workingFolder = WorkingFolder();
    // E4Config.txt and config.txt are opened by bare name.
    const std::string folder = status_.workingFolder;
    std::string path = StatusFilePath();
    bool written = WriteStatusFile(path, status_);
    statusPublished_ = written;
    lock.unlock();
    DebugOut(("Settings: E4Config.txt and config.txt from the working folder " + folder).c_str());
    Inform(("E4Config.txt and config.txt are read from the working folder " + folder).c_str());
    if (!written) DebugOut(("Status: cannot write " + path).c_str());
}

// Facts published before the file is (start-up's first steps) are written with it.
void LinuxPlatform::PublishFact(const char* key, const std::string& value) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    status_.SetFact(key, value);
    if (statusPublished_) WriteStatusFile(StatusFilePath(), status_);
}

void LinuxPlatform::WithdrawStatus() {
    std::lock_guard<std::mutex> lock(statusMutex_);
    if (statusPublished_.exchange(false)) unlink(StatusFilePath().c_str());
}

}  // namespace padlink
