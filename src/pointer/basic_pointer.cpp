// The default pointer mode with its smoothing, drag threshold and double-click aid.
#include "pointer/basic_pointer.h"

#include <cmath>
#include <cstdint>

#include "core/current_point.h"
#include "core/report_count.h"
#include "platform/platform.h"
#include "pointer/mouse_output.h"

namespace padlink {

namespace {

constexpr double kDragStep = 3.0;           // pixels (|dx| + |dy|) between two drag moves
constexpr uint32_t kDoubleClickTicks = 25;  // reports from the earlier press to the later release
constexpr double kSameSpot = 2.5;           // inner box: the presses already coincide
constexpr double kSameSpotBias = 0.5;       // the inner box runs from -3 to +2 pixels
constexpr double kNearX = 8.0;              // outer box: the presses are still one place
constexpr double kNearY = 6.0;

struct BasicPointerState {
    SampleSmoothing smoothing;
    int down;  // the left button is held by this mode
    PressHistory presses;
    double lastX, lastY;  // the last move sent while the button is held
};

BasicPointerState basic{};

void Press(double x, double y) {
    NotePress(basic.presses, x, y);
    SendMove(x, y);
    SendLeftDown();
    basic.lastX = x;
    basic.lastY = y;
    Plat().KeepAwake();
    basic.down = 1;
}

void Release() {
    if (basic.down == 0) return;
    SendLeftUp();
    DoubleClickAid(basic.presses);
    basic.down = 0;
}

}  // namespace

int SmoothSample(SampleSmoothing& smoothing, int present, double* x, double* y) {
    if (present == 0) {
        smoothing.hasPrev = 0;
        return 0;
    }
    const double rawX = current.PointX;
    const double rawY = current.PointY;
    if (smoothing.hasPrev == 0) {
        smoothing.hasPrev = 1;
        smoothing.prevRawX = rawX;
        smoothing.prevRawY = rawY;
        return 0;
    }
    *x = (rawX + smoothing.prevRawX) / 2;
    *y = (rawY + smoothing.prevRawY) / 2;
    current.PointX = *x;
    current.PointY = *y;
    smoothing.prevRawX = rawX;
    smoothing.prevRawY = rawY;
    return 1;
}

void DragMove(double x, double y, double* lastX, double* lastY) {
    if (std::fabs(x - *lastX) + std::fabs(y - *lastY) < kDragStep) return;
    SendMove(x, y);
    *lastX = x;
    *lastY = y;
}

void NotePress(PressHistory& presses, double x, double y) {
    presses.prevPressX = presses.pressX;
    presses.prevPressY = presses.pressY;
    presses.prevPressTick = presses.pressTick;
    presses.pressX = x;
    presses.pressY = y;
    presses.pressTick = reportClock.ReportCount;
}

void DoubleClickAid(const PressHistory& presses) {
    // The report clock may wrap: its differences are taken modulo 2^32.
    const uint32_t since = static_cast<uint32_t>(reportClock.ReportCount) -
                           static_cast<uint32_t>(presses.prevPressTick);
    if (since >= kDoubleClickTicks) return;
    const double offX = presses.pressX - presses.prevPressX;
    const double offY = presses.pressY - presses.prevPressY;
    if (std::fabs(offX + kSameSpotBias) <= kSameSpot &&
        std::fabs(offY + kSameSpotBias) <= kSameSpot)
        return;
    if (std::fabs(offX) >= kNearX || std::fabs(offY) >= kNearY) return;
    SendMove(presses.pressX, presses.pressY);
    SendLeftDown();
    ShortWait();
    SendLeftUp();
}

void BasicPointer(int present) {
    double x = 0.0;
    double y = 0.0;
    if (SmoothSample(basic.smoothing, present, &x, &y) == 0) {
        Release();
        return;
    }
    if (basic.down == 0) {
        Press(x, y);
        return;
    }
    DragMove(x, y, &basic.lastX, &basic.lastY);
}

void ResetBasicPointer() {
    basic = BasicPointerState{};
}

}  // namespace padlink
