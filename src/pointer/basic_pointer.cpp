// The default pointer mode with its smoothing, drag threshold and double-click aid.
#include "pointer/basic_pointer.h"

#include <cmath>
#include <cstdint>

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

std::optional<Point> SmoothSample(SampleSmoothing& smoothing, std::optional<Point> raw) {
    if (!raw) {
        smoothing.hasPrev = 0;
        return std::nullopt;
    }
    if (smoothing.hasPrev == 0) {
        smoothing.hasPrev = 1;
        smoothing.prevRawX = raw->x;
        smoothing.prevRawY = raw->y;
        return std::nullopt;
    }
    const Point smoothed{(raw->x + smoothing.prevRawX) / 2, (raw->y + smoothing.prevRawY) / 2};
    smoothing.prevRawX = raw->x;
    smoothing.prevRawY = raw->y;
    return smoothed;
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

void BasicPointer(std::optional<Point> point) {
    const std::optional<Point> smoothed = SmoothSample(basic.smoothing, point);
    if (!smoothed) {
        Release();
        return;
    }
    if (basic.down == 0) {
        Press(smoothed->x, smoothed->y);
        return;
    }
    DragMove(smoothed->x, smoothed->y, &basic.lastX, &basic.lastY);
}

void ResetBasicPointer() {
    basic = BasicPointerState{};
}

}  // namespace padlink
