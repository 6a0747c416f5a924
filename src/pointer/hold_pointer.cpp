// The hold pointer mode: the left button waits until the touch shows what it is.
//
// While undecided the smoothed samples are kept; leaving the 8 x 6 pixel box around the first of
// them starts a left drag from the touch point, staying inside it for more than 30 reports gives
// a right click there, and lifting first gives a left click that retraces the kept samples.
#include "pointer/hold_pointer.h"

#include <cmath>
#include <cstdint>

#include "core/report_count.h"
#include "platform/platform.h"
#include "pointer/basic_pointer.h"
#include "pointer/mouse_output.h"

namespace padlink {

namespace {

constexpr double kBoxX = 8.0;  // pixels from the first pending sample, strict
constexpr double kBoxY = 6.0;
constexpr uint32_t kHoldTicks = 30;  // reports after the first smoothed sample, strict
constexpr int kPendingMax = 100;     // the hold rule decides within 32 samples

enum Phase { kUndecided = 0, kDragging = 1, kRightClicked = 2 };

struct PendingSample {
    double x, y;
};

struct HoldPointerState {
    SampleSmoothing smoothing;
    int down;      // a contact is in progress (not the button state)
    int phase;     // Phase
    int holdDone;  // the right click is sent: points are ignored
    PendingSample pending[kPendingMax];
    int pendingCount;
    PressHistory presses;  // of the contacts' first smoothed samples
    double lastX, lastY;
};

HoldPointerState hold{};

// Presses the left button at the first pending sample and retraces the rest of them.
void PressAlongPending(int waitBeforeDown) {
    if (hold.pendingCount == 0) return;
    SendMove(hold.pending[0].x, hold.pending[0].y);
    if (waitBeforeDown != 0) ShortWait();
    SendLeftDown();
    for (int i = 1; i < hold.pendingCount; ++i) SendMove(hold.pending[i].x, hold.pending[i].y);
    hold.pendingCount = 0;
}

void BeginContact(double x, double y) {
    NotePress(hold.presses, x, y);
    Plat().KeepAwake();
}

void Undecided(double x, double y, int firstSample) {
    // The hold rule ends this phase long before the array fills; a full array keeps its samples.
    if (hold.pendingCount < kPendingMax) hold.pending[hold.pendingCount++] = {x, y};
    hold.lastX = x;
    hold.lastY = y;
    const PendingSample first = hold.pending[0];
    const uint32_t held = static_cast<uint32_t>(reportClock.ReportCount) -
                          static_cast<uint32_t>(hold.presses.pressTick);
    if (std::fabs(x - first.x) > kBoxX || std::fabs(y - first.y) > kBoxY) {
        PressAlongPending(1);
        hold.phase = kDragging;
    } else if (held > kHoldTicks) {
        SendRightClick(first.x, first.y);
        hold.phase = kRightClicked;
        hold.holdDone = 1;
    } else if (firstSample != 0) {
        SendMove(x, y);  // the pointer follows the pen to the touch point
    }
}

void Release() {
    if (hold.down == 0) {
        hold.phase = kUndecided;
        hold.holdDone = 0;
        hold.pendingCount = 0;
        return;
    }
    if (hold.phase == kUndecided) {
        PressAlongPending(0);
        SendLeftUp();
    } else if (hold.phase == kDragging) {
        SendLeftUp();
    }
    DoubleClickAid(hold.presses);
    hold.down = 0;
}

}  // namespace

void HoldPointer(std::optional<Point> point) {
    if (point && hold.holdDone != 0) return;
    const std::optional<Point> smoothed = SmoothSample(hold.smoothing, point);
    if (!smoothed) {
        Release();
        return;
    }
    const double x = smoothed->x;
    const double y = smoothed->y;
    const int firstSample = hold.down == 0;
    if (firstSample != 0) BeginContact(x, y);
    if (hold.phase == kDragging) {
        DragMove(x, y, &hold.lastX, &hold.lastY);
    } else if (hold.phase == kUndecided) {
        Undecided(x, y, firstSample);
    }
    hold.down = 1;
}

void EndHoldContact() {
    if (hold.down != 0 && hold.phase == kDragging) Release();
    hold.smoothing.hasPrev = 0;
    hold.down = 0;
    hold.phase = kUndecided;
    hold.holdDone = 0;
    hold.pendingCount = 0;
}

void ResetHoldPointer() {
    hold = HoldPointerState{};
}

}  // namespace padlink
