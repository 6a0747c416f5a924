// The user's runtime folder.
#include "companion/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace padlink {

namespace {

std::string OctalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why the entry at `path` is not this user's private folder; empty when it is.
std::string NotPrivate(const std::string& path, const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return path + " is a link, not a folder";
    if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
    if (st.st_uid != geteuid()) {
        return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    }
    if ((st.st_mode & 07777) != 0700) {
        return path + " may be used by other users (mode " + OctalMode(st.st_mode) + ", not 0700)";
    }
    return "";
}

}  // namespace

std::string PrivateRuntimeDir(const std::string& parent, std::string* problem) {
    const std::string path = parent + "/padlink-" + std::to_string(getuid());
    std::string why;
    // A folder made here is ours; the mode is set again, whatever the umask took away.
    if (mkdir(path.c_str(), 0700) == 0) {
        if (chmod(path.c_str(), 0700) != 0) why = path + " cannot be made private";
    } else if (errno != EEXIST) {
        why = path + " cannot be made: " + std::strerror(errno);
    }
    struct stat st {};
    if (why.empty() && lstat(path.c_str(), &st) != 0) {
        why = path + " cannot be examined: " + std::strerror(errno);
    }
    if (why.empty()) why = NotPrivate(path, st);
    if (why.empty()) return path;
    if (problem != nullptr) {
        *problem = "the runtime folder " + why + "; remove it, or set XDG_RUNTIME_DIR";
    }
    return "";
}

std::string RuntimeDir(std::string* problem) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir != nullptr && dir[0] == '/' && access(dir, W_OK) == 0) return dir;
    return PrivateRuntimeDir("/tmp", problem);
}

}  // namespace padlink
