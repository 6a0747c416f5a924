// Turns one mouse_event form into the input events of the virtual absolute pointer.
#include "platform/linux/uinput_events.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/platform.h"

namespace padlink {

namespace {

// Builds a form's events in the caller's array first, so that the move, the buttons and the
// closing report go to the device in a single write. MouseFormEvents appends through Put, which
// advances the shared count and checks no bound, so the array must have room for kMaxFormEvents.
// WriteMouseForm sends just the part that was filled.
void Put(input_event out[], int* n, uint16_t type, uint16_t code, int32_t value) {
    input_event& event = out[(*n)++];
    event = input_event{};
    event.type = type;
    event.code = code;
    event.value = value;
}

int32_t ClampToAxis(int32_t value) {
    return std::clamp(value, kPointerAxisMin, kPointerAxisMax);
}

}  // namespace

int MouseFormEvents(uint32_t flags, int32_t dx, int32_t dy, input_event out[kMaxFormEvents]) {
    int n = 0;
    if ((flags & kMouseMove) && (flags & kMouseAbsolute)) {
        Put(out, &n, EV_ABS, ABS_X, ClampToAxis(dx));
        Put(out, &n, EV_ABS, ABS_Y, ClampToAxis(dy));
    }
    if (flags & kMouseLeftDown) Put(out, &n, EV_KEY, BTN_LEFT, 1);
    if (flags & kMouseLeftUp) Put(out, &n, EV_KEY, BTN_LEFT, 0);
    if (flags & kMouseRightDown) Put(out, &n, EV_KEY, BTN_RIGHT, 1);
    if (flags & kMouseRightUp) Put(out, &n, EV_KEY, BTN_RIGHT, 0);
    // Readers get the events as one packet once the report closes it. A left press alone gives n =
    // 2; an empty form stays at 0.
    if (n > 0) Put(out, &n, EV_SYN, SYN_REPORT, 0);
    return n;
}

bool WriteMouseForm(int fd, uint32_t flags, int32_t dx, int32_t dy) {
    input_event events[kMaxFormEvents];
    int n = MouseFormEvents(flags, dx, dy, events);
    if (n == 0) return true;
    const size_t size = sizeof(input_event) * static_cast<size_t>(n);
    ssize_t written;
    do {
        written = write(fd, events, size);
    } while (written < 0 && errno == EINTR);
    // A short write counts as failure; the rest is not sent again.
    return written == static_cast<ssize_t>(size);
}

}  // namespace padlink
