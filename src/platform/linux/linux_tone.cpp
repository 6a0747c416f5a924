// Tones through the PC speaker's input device (EV_SND, SND_TONE); a silent wait without one.
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/linux/linux_platform.h"

namespace padlink {

namespace {

// The kernel's pcspkr driver registers an input device with this stable path.
constexpr const char* kSpeakerPath = "/dev/input/by-path/platform-pcspkr-event-spkr";

bool WriteTone(int fd, uint32_t hz) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = static_cast<int>(hz);
    return write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}

}  // namespace

void LinuxPlatform::ToneOrWait(uint32_t hz, uint32_t ms, bool sound) {
    int fd = sound ? open(kSpeakerPath, O_WRONLY | O_CLOEXEC) : -1;
    bool playing = fd >= 0 && WriteTone(fd, hz);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (playing) WriteTone(fd, 0);
    if (fd >= 0) close(fd);
}

}  // namespace padlink
