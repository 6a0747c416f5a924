// The driver's status file: published once this process is the user's one driver, withdrawn
// when it ends.
#include <unistd.h>

#include <atomic>
#include <climits>

#include "platform/linux/linux_platform.h"
#include "platform/linux/status_file.h"

namespace padlink {

namespace {

std::atomic<bool> gPublished{false};

std::string WorkingFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? path : "";
}

}  // namespace

void LinuxPlatform::PublishStatus() {
    PublishedStatus status;
    status.pid = getpid();
    status.settingsFolders = SettingsSearchOrder();
    status.workingFolder = WorkingFolder();
    // E4Config.txt and config.txt are opened by bare name.
    const std::string folder = status.workingFolder;
    DebugOut(("Settings: E4Config.txt and config.txt from the working folder " + folder).c_str());
    Inform(("E4Config.txt and config.txt are read from the working folder " + folder).c_str());
    std::string path = StatusFilePath();
    if (WriteStatusFile(path, status)) {
        gPublished = true;
    } else {
        DebugOut(("Status: cannot write " + path).c_str());
    }
}

void LinuxPlatform::WithdrawStatus() {
    if (gPublished.exchange(false)) unlink(StatusFilePath().c_str());
}

}  // namespace padlink
