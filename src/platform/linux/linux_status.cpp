// The driver's status file: published once this process is the user's one driver, withdrawn
// when it ends.
#include <unistd.h>

#include <atomic>
#include <climits>
#include <mutex>

#include "platform/linux/linux_platform.h"
#include "platform/linux/status_file.h"

namespace padlink {

namespace {

std::atomic<bool> gPublished{false};
// What the file says, kept so that each new fact rewrites the whole file; its one lock is held
// for one update and one write.
std::mutex gStatusMutex;
PublishedStatus gStatus;

std::string WorkingFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? path : "";
}

}  // namespace

void LinuxPlatform::PublishStatus() {
    std::unique_lock<std::mutex> lock(gStatusMutex);
    gStatus.pid = getpid();
    gStatus.settingsFolders = SettingsSearchOrder();
    gStatus.workingFolder = WorkingFolder();
    // E4Config.txt and config.txt are opened by bare name.
    const std::string folder = gStatus.workingFolder;
    std::string path = StatusFilePath();
    bool written = WriteStatusFile(path, gStatus);
    gPublished = written;
    lock.unlock();
    DebugOut(("Settings: E4Config.txt and config.txt from the working folder " + folder).c_str());
    Inform(("E4Config.txt and config.txt are read from the working folder " + folder).c_str());
    if (!written) DebugOut(("Status: cannot write " + path).c_str());
}

// Facts published before the file is (start-up's first steps) are written with it.
void LinuxPlatform::PublishFact(const char* key, const std::string& value) {
    std::lock_guard<std::mutex> lock(gStatusMutex);
    gStatus.SetFact(key, value);
    if (gPublished) WriteStatusFile(StatusFilePath(), gStatus);
}

void LinuxPlatform::WithdrawStatus() {
    std::lock_guard<std::mutex> lock(gStatusMutex);
    if (gPublished.exchange(false)) unlink(StatusFilePath().c_str());
}

}  // namespace padlink
