// The single-instance lock of one user's driver: a POSIX write lock on a file in the user's
// runtime folder. Unlike a flock, such a lock names the process that holds it, so that a second
// driver can say which one runs and padlinkctl can prove which process is the running driver.
#pragma once

#include <string>

namespace padlink {

// "<runtime folder>/<name>.lock"; empty when there is no runtime folder.
std::string InstanceLockPath(const char* name);

enum class InstanceLock {
    Taken,     // this process holds the lock now, for as long as it runs
    Held,      // another process holds it
    Unusable,  // the lock file cannot be opened or is not a plain file of this user
};

// Takes the lock at `path` for the rest of the process; on Held, `*holder` is the pid of the
// process that holds it (0 when it let go meanwhile).
InstanceLock TakeInstanceLock(const std::string& path, long* holder);

// The pid of the process that holds the lock at `path`; 0 when none does, or when the file is
// not a plain file of this user. Never for the process that holds the lock itself: its own lock
// is not seen, and would go with the descriptor this closes.
long InstanceLockHolder(const std::string& path);

}  // namespace padlink
