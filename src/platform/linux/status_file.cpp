// Writing and reading the driver's status file.
#include "platform/linux/status_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "companion/runtime_dir.h"
#include "platform/linux/instance_lock.h"

namespace padlink {

namespace {

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The temporary file beside the status file, made new: never a file or a link that was there.
// One left behind by an earlier process of the same pid is removed first.
int OpenNewFile(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(path.c_str(), kFlags, 0600);
    if (fd < 0 && errno == EEXIST && unlink(path.c_str()) == 0)
        fd = open(path.c_str(), kFlags, 0600);
    return fd;
}

}  // namespace

std::string StatusFilePath() {
    const std::string dir = RuntimeDir();
    return dir.empty() ? "" : dir + "/padlink.status";
}

bool WriteStatusFile(const std::string& path, const PublishedStatus& status) {
    if (path.empty()) return false;
    std::string temporary = path + ".new" + std::to_string(getpid());
    int fd = OpenNewFile(temporary);
    if (fd < 0) return false;
    bool written = WriteAll(fd, FormatStatusFile(status));
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadStatusFile(const std::string& path, PublishedStatus* status) {
    if (path.empty()) return false;
    // Whatever lies at the path is read only when it is a plain file of this user: a link is not
    // followed, and a FIFO or a device is neither waited for nor read.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        st.st_size > static_cast<off_t>(kMaxStatusFileBytes)) {
        close(fd);
        return false;
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kMaxStatusFileBytes) break;
    }
    close(fd);
    return n == 0 && ParseStatusFile(text, status);
}

bool StatusWriterRuns(const PublishedStatus& status, const std::string& lockPath) {
    // A pid that no process can have (beyond pid_t) is never cut down to one that some has.
    if (status.pid <= 0 || status.pid > std::numeric_limits<pid_t>::max()) return false;
    return InstanceLockHolder(lockPath) == status.pid;
}

}  // namespace padlink
