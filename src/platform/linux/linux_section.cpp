// The named shared section as POSIX shared memory.
//
// POSIX shared memory has one namespace for the whole machine, where the driver's section is
// meant for one user's driver and companion. So every section's name carries the user's id:
// the drivers of two users logged in at once each have their own, and neither can take or
// spoil the other's.
//
// A POSIX section outlives its processes, while the driver expects one that disappears with the
// last process holding it. So every process that has the section open holds a shared flock on it
// for as long as it runs; a section that nobody holds is stale and counts as absent.
//
// In the one namespace another user may also make a section of our name first. Only a section
// that this user owns and that no one else may open is used; any other is refused with a line
// that names it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/linux/linux_platform.h"

namespace padlink {

namespace {

// True when another process holds the section (our exclusive try fails).
bool OthersHold(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return false;
    }
    return true;
}

std::string OctalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

void SetRefusal(const std::string& shm, const std::string& why, std::string* refusal) {
    if (refusal == nullptr) return;
    *refusal = "the shared block /dev/shm" + shm + " " + why +
               "; it is not used: remove it (as its owner or as root), then start the driver "
               "again";
}

// Why an entry of `st` is not a section of this user at all; empty when it is one.
std::string NotOurs(const struct stat& st) {
    if (st.st_uid != geteuid()) {
        return "belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    }
    if (!S_ISREG(st.st_mode)) return "is not a shared memory object";
    return "";
}

// A section that this user may not even open is another user's (or no section at all).
void RefuseUnopened(const std::string& shm, std::string* refusal) {
    struct stat st {};
    if (lstat(("/dev/shm" + shm).c_str(), &st) != 0) return;
    const std::string why = NotOurs(st);
    SetRefusal(shm, why.empty() ? "cannot be opened" : why, refusal);
}

enum class Ownership {
    Ours,          // this user's, owner only
    OpenToOthers,  // this user's, but other users may open it too
    Foreign,       // another user's, or no section at all: refused (`refusal` set)
};

// Only a section of this user, which no one else may open, is the driver's: another user could
// otherwise read the sensor's state from it and ask for calibrations on this user's screen.
Ownership OwnerOf(int fd, const std::string& shm, std::string* refusal) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        SetRefusal(shm, "cannot be examined", refusal);
        return Ownership::Foreign;
    }
    const std::string why = NotOurs(st);
    if (!why.empty()) {
        SetRefusal(shm, why, refusal);
        return Ownership::Foreign;
    }
    if ((st.st_mode & 07777) == 0600) return Ownership::Ours;
    return Ownership::OpenToOthers;
}

// The refusal of our own section that is open to others; true.
bool RefuseOpenToOthers(int fd, const std::string& shm, std::string* refusal) {
    struct stat st {};
    const mode_t mode = fstat(fd, &st) == 0 ? st.st_mode : 0;
    SetRefusal(shm, "may be opened by other users (mode " + OctalMode(mode) + ", not 0600)",
               refusal);
    return true;
}

}  // namespace

// Maps the section; the descriptor, and with it the shared lock, stays open as long as the view
// is kept, and is closed (lock and all) when the mapping fails.
void* SharedSections::Keep(int fd, size_t size) {
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    mapped_.push_back({view, size, fd});
    return view;
}

// A new section of ours: owner only whatever the umask, the right size, all zero.
void* SharedSections::KeepNew(int fd, size_t size) {
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0 ||
        flock(fd, LOCK_SH) != 0) {
        close(fd);
        return nullptr;
    }
    return Keep(fd, size);
}

int SharedSections::FdOf(const void* view) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Mapped& m : mapped_) {
        if (m.view == view) return m.fd;
    }
    return -1;
}

SharedSections::~SharedSections() {
    for (const Mapped& m : mapped_) {
        munmap(m.view, m.size);
        close(m.fd);
    }
}

bool SharedSections::FirstTimeRefused(const std::string& refusal) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refusal == refusalSaid_) return false;
    refusalSaid_ = refusal;
    return true;
}

std::string SectionShmName(const char* name) {
    std::string shm = "/";
    shm += name;
    shm += std::to_string(getuid());
    return shm;
}

void* SharedSections::Open(const char* name, size_t size, std::string* refusal) {
    const std::string shm = SectionShmName(name);
    int fd = shm_open(shm.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == EACCES) RefuseUnopened(shm, refusal);
        return nullptr;
    }
    // A stale section of ours counts as absent, whatever its mode: the next driver makes it new.
    const Ownership owner = OwnerOf(fd, shm, refusal);
    if (owner == Ownership::Foreign || !OthersHold(fd) ||
        (owner == Ownership::OpenToOthers && RefuseOpenToOthers(fd, shm, refusal))) {
        close(fd);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < size || flock(fd, LOCK_SH) != 0) {
        close(fd);
        return nullptr;
    }
    return Keep(fd, size);
}

void* SharedSections::Create(const char* name, size_t size, std::string* refusal) {
    const std::string shm = SectionShmName(name);
    // A section that disappears between the two opens below, or a stale one made new, is tried
    // again; the loop ends, since every pass makes one or takes the one that is there.
    for (int attempt = 0; attempt < 4; ++attempt) {
        int fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return KeepNew(fd, size);
        if (errno != EEXIST) return nullptr;
        fd = shm_open(shm.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
        if (fd < 0) {
            if (errno == EACCES) RefuseUnopened(shm, refusal);
            if (errno == ENOENT) continue;
            return nullptr;
        }
        const Ownership owner = OwnerOf(fd, shm, refusal);
        if (owner == Ownership::Foreign) {
            close(fd);
            return nullptr;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody else holds it: a stale section left by a process that died. One that others
            // could open may still be open in another user's process: it is removed and made
            // new. Our own owner-only one is taken over as new: the right size, all zero.
            if (owner == Ownership::OpenToOthers) {
                shm_unlink(shm.c_str());
                close(fd);
                continue;
            }
            if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
                close(fd);
                return nullptr;
            }
        } else if (owner == Ownership::OpenToOthers) {
            RefuseOpenToOthers(fd, shm, refusal);
            close(fd);
            return nullptr;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < size ||
            flock(fd, LOCK_SH) != 0) {
            close(fd);
            return nullptr;
        }
        return Keep(fd, size);
    }
    return nullptr;
}

std::string SectionRefusal(const char* name) {
    const std::string shm = SectionShmName(name);
    std::string refusal;
    int fd = shm_open(shm.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == EACCES) RefuseUnopened(shm, &refusal);
        return refusal;
    }
    if (OwnerOf(fd, shm, &refusal) == Ownership::OpenToOthers && OthersHold(fd)) {
        RefuseOpenToOthers(fd, shm, &refusal);
    }
    close(fd);
    return refusal;
}

// Each refusal is said once, however often the section is tried.
void LinuxPlatform::SayRefusal(const std::string& refusal) {
    if (!refusal.empty() && sections_.FirstTimeRefused(refusal)) {
        Tell(Notice::Error, refusal.c_str());
    }
}

void* LinuxPlatform::OpenSection(const char* name, size_t size) {
    std::string refusal;
    void* view = sections_.Open(name, size, &refusal);
    SayRefusal(refusal);
    return view;
}

void* LinuxPlatform::CreateSection(const char* name, size_t size) {
    std::string refusal;
    void* view = sections_.Create(name, size, &refusal);
    SayRefusal(refusal);
    return view;
}

void* LinuxPlatform::OpenSectionSilently(const char* name, size_t size) {
    return sections_.Open(name, size, nullptr);
}

bool LinuxPlatform::SectionHeldByOthers(const void* view) {
    return sections_.HeldByOthers(view);
}

bool SharedSections::HeldByOthers(const void* view) {
    int fd = FdOf(view);
    if (fd < 0) return false;
    // Our own shared lock is converted to an exclusive one, which succeeds only when no other
    // open of the section holds it. A failed conversion drops our lock, so it is taken again.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        flock(fd, LOCK_SH);
        return false;
    }
    flock(fd, LOCK_SH);
    return true;
}

}  // namespace padlink
