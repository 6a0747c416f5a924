// Pointer output, sent through the platform seam.
#include "pointer/mouse_output.h"

#include <cstdint>

#include "platform/platform.h"

namespace padlink {

namespace {

constexpr uint32_t kShortWaitMs = 5;

// The event carries flags but no position, so a caller moves the pointer first.
void SendButton(uint32_t flags) {
    Plat().PointerButton(flags);
}

}  // namespace

void SendMove(double x, double y) {
    Plat().PointerMove(x, y);
}

void SendLeftDown() {
    SendButton(kMouseLeftDown);
}
void SendLeftUp() {
    SendButton(kMouseLeftUp);
}
void SendRightDown() {
    SendButton(kMouseRightDown);
}
void SendRightUp() {
    SendButton(kMouseRightUp);
}

// The hold mode also waits here between its move to the touch point and the left press.
void ShortWait() {
    Plat().SleepMs(kShortWaitMs);
}

void SendRightClick(double x, double y) {
    SendMove(x, y);
    SendRightDown();
    ShortWait();
    // The hold mode's Release sends no button event after a right click, so the button must come
    // up here.
    SendRightUp();
}

}  // namespace padlink
