// The named shared section as POSIX shared memory, and the single-instance lock.
//
// POSIX shared memory has one namespace for the whole machine, where the driver's section is
// meant for one user's driver and companion. So every section's name carries the user's id:
// the drivers of two users logged in at once each have their own, and neither can take or
// spoil the other's.
//
// A POSIX section outlives its processes, while the driver expects one that disappears with the
// last process holding it. So every process that has the section open holds a shared flock on it
// for as long as it runs; a section that nobody holds is stale and counts as absent.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

#include "companion/runtime_dir.h"
#include "platform/linux/linux_platform.h"

namespace padlink {

namespace {

// Which descriptor holds each mapped view, so that a holder can later ask whether anyone else
// still holds the section. The driver and padlinkctl map one or two sections; a test program
// maps one or two per test and never lets go of them, and a view beyond this count could no
// longer tell whether its driver is still there.
struct MappedSection {
    void* view;
    int fd;
};
constexpr size_t kMaxMappedSections = 256;
std::mutex gMappedMutex;
MappedSection gMapped[kMaxMappedSections];
size_t gMappedCount = 0;

// Maps the section; the descriptor, and with it the shared lock, stays open for the life of the
// process when the mapping succeeds, and is closed (lock and all) when it fails.
void* MapShared(int fd, size_t size) {
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gMappedMutex);
    if (gMappedCount < kMaxMappedSections) gMapped[gMappedCount++] = {view, fd};
    return view;
}

int MappedFd(const void* view) {
    std::lock_guard<std::mutex> lock(gMappedMutex);
    for (size_t i = 0; i < gMappedCount; ++i) {
        if (gMapped[i].view == view) return gMapped[i].fd;
    }
    return -1;
}

// True when another process holds the section (our exclusive try fails).
bool HeldByOthers(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return false;
    }
    return true;
}

}  // namespace

std::string SectionShmName(const char* name) {
    std::string shm = "/";
    shm += name;
    shm += std::to_string(getuid());
    return shm;
}

void* LinuxPlatform::OpenSection(const char* name, size_t size) {
    int fd = shm_open(SectionShmName(name).c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < size || !HeldByOthers(fd) ||
        flock(fd, LOCK_SH) != 0) {
        close(fd);
        return nullptr;
    }
    return MapShared(fd, size);
}

void* LinuxPlatform::CreateSection(const char* name, size_t size) {
    int fd = shm_open(SectionShmName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody else holds it: a new section, or a stale one left by a process that died.
        // Take it over as new: owner only, the right size, all zero.
        if (fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0 ||
            ftruncate(fd, static_cast<off_t>(size)) != 0) {
            close(fd);
            return nullptr;
        }
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < size || flock(fd, LOCK_SH) != 0) {
        close(fd);
        return nullptr;
    }
    return MapShared(fd, size);
}

bool SectionHeldByOthers(const void* view) {
    int fd = MappedFd(view);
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

bool LinuxPlatform::AcquireInstanceLock(const char* name) {
    std::string path = RuntimeDir() + "/" + name + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // cannot tell; running twice is better than not running
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    // The one driver of this user from here on: it says where it reads its settings.
    if (options_.publishStatus) PublishStatus();
    return true;  // the descriptor, and with it the lock, lives until the process ends
}

}  // namespace padlink
