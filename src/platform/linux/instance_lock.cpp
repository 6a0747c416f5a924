// Taking and asking after the single-instance lock.
#include "platform/linux/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "companion/runtime_dir.h"

namespace padlink {

namespace {

// The lock covers the whole file.
struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

// Opens the lock file (made when `create`) without following a link or waiting on a FIFO; -1
// unless it is a plain file of this user.
int OpenLockFile(const std::string& path, bool create) {
    if (path.empty()) return -1;
    const int flags = (create ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

// The holder of a write lock on `fd`'s file other than this process; 0 when there is none.
long HolderOf(int fd) {
    struct flock probe = WholeFile(F_WRLCK);
    if (fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return 0;
    return probe.l_pid > 0 ? static_cast<long>(probe.l_pid) : 0;
}

}  // namespace

std::string InstanceLockPath(const char* name) {
    const std::string dir = RuntimeDir();
    return dir.empty() ? "" : dir + "/" + name + ".lock";
}

InstanceLock TakeInstanceLock(const std::string& path, long* holder) {
    *holder = 0;
    int fd = OpenLockFile(path, true);
    if (fd < 0) return InstanceLock::Unusable;
    struct flock lock = WholeFile(F_WRLCK);
    if (fcntl(fd, F_SETLK, &lock) != 0) {
        *holder = HolderOf(fd);
        // The lock of a process goes with any of its descriptors of the file being closed; this
        // process holds none.
        close(fd);
        return InstanceLock::Held;
    }
    return InstanceLock::Taken;  // the descriptor, and with it the lock, lives until the end
}

long InstanceLockHolder(const std::string& path) {
    int fd = OpenLockFile(path, false);
    if (fd < 0) return 0;
    const long holder = HolderOf(fd);
    close(fd);
    return holder;
}

}  // namespace padlink
