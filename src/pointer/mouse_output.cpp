// The five mouse_event forms of pointer output, sent through the platform seam.
#include "pointer/mouse_output.h"

#include <cmath>
#include <cstdint>

#include "calibration/tables/reference_grid.h"
#include "platform/platform.h"

namespace padlink {

namespace {

// Button events carry no motion flag, so their position arguments of 1, 1 move nothing.
constexpr int32_t kButtonArg = 1;
constexpr uint32_t kShortWaitMs = 5;

void SendButton(uint32_t flags) {
    Plat().MouseEvent(flags, kButtonArg, kButtonArg, 0, 0);
}

}  // namespace

int32_t AbsCoord(double pixels, double scale) {
    const double value = pixels * scale;
    // A conversion outside the 32-bit range is undefined in the language: saturate instead, so
    // that a wild point can never do worse than pin the pointer to an edge.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(value);  // truncates toward zero
}

void SendMove(double x, double y) {
    Plat().MouseEvent(kMouseMove | kMouseAbsolute, AbsCoord(x, grid.AbsScaleX),
                      AbsCoord(y, grid.AbsScaleY), 0, 0);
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

void ShortWait() {
    Plat().SleepMs(kShortWaitMs);
}

void SendRightClick(double x, double y) {
    SendMove(x, y);
    SendRightDown();
    ShortWait();
    SendRightUp();
}

}  // namespace padlink
