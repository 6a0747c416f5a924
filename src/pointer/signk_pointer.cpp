// The triple-tap gesture mode.
//
// The points of up to three touches are held back while they can still be the gesture: touches
// of at most 4 points, lifts of at most 4 reports, the second and third touch within 8 x 6
// pixels. Anything else replays what was held into the default mode and passes the pen straight
// through to it until it lifts. The third lift sends a right click at the first tap.
#include "pointer/signk_pointer.h"

#include "platform/platform.h"
#include "pointer/basic_pointer.h"
#include "pointer/mouse_output.h"

namespace padlink {

namespace {

constexpr int kTouchMax = 4;   // points of a touch that can be a tap
constexpr int kLiftMax = 4;    // no-point reports of a lift between taps
constexpr double kBoxX = 8.0;  // size of the box of the second and third tap, strict
constexpr double kBoxY = 6.0;
constexpr int kCooldownCalls = 20;  // reports swallowed after the click: this many, plus one

// Named after the touches (H) and lifts (L) of the gesture.
enum GestureState { kIdle = 0, kH0, kL0, kH1, kL1, kH2, kPassThrough, kCooldown };

struct SignKPointerState {
    int state;  // GestureState
    TouchBuffer h0, h1, h2;
    double boxLoX, boxHiX, boxLoY, boxHiY;
    int lift0, lift1;
    int cooldown;
};

SignKPointerState signk{};

void StartTouch(TouchBuffer& touch, double x, double y) {
    touch.x[0] = x;
    touch.y[0] = y;
    touch.count = 1;
}

void StartBox(double x, double y) {
    signk.boxLoX = signk.boxHiX = x;
    signk.boxLoY = signk.boxHiY = y;
}

// Adds a point to the touch and the box; returns 1 when the touch can no longer be a tap.
int AddPointBreaks(TouchBuffer& touch, double x, double y) {
    // A touch breaks at its fifth point, so the buffer never fills; a full one keeps its points.
    if (touch.count < kTouchBufferSize) {
        touch.x[touch.count] = x;
        touch.y[touch.count] = y;
        ++touch.count;
    }
    if (x < signk.boxLoX) signk.boxLoX = x;
    if (x > signk.boxHiX) signk.boxHiX = x;
    if (y < signk.boxLoY) signk.boxLoY = y;
    if (y > signk.boxHiY) signk.boxHiY = y;
    return touch.count > kTouchMax || signk.boxHiX - signk.boxLoX > kBoxX ||
           signk.boxHiY - signk.boxLoY > kBoxY;
}

// The third touch can no longer be a tap: everything held goes to the default mode, and the
// third touch goes on live.
void BreakInH2() {
    signk.state = kPassThrough;
    ReplayTouchUp(signk.h0);
    ReplayTouchUp(signk.h1);
    ReplayTouch(signk.h2);
    Plat().DebugOut("Break in H2");
}

void OnPoint(double x, double y) {
    switch (signk.state) {
        case kIdle:
            Plat().KeepAwake();
            StartTouch(signk.h0, x, y);
            StartBox(x, y);
            signk.state = kH0;
            break;
        case kH0:
            if (AddPointBreaks(signk.h0, x, y) != 0) {
                signk.state = kPassThrough;
                ReplayTouch(signk.h0);
            }
            break;
        case kL0:
            StartTouch(signk.h1, x, y);
            StartBox(x, y);
            signk.state = kH1;
            break;
        case kH1:
            if (AddPointBreaks(signk.h1, x, y) != 0) {
                signk.state = kPassThrough;
                ReplayTouchUp(signk.h0);
                ReplayTouch(signk.h1);
                Plat().DebugOut("Break in H1");
            }
            break;
        case kL1:
            // The third tap goes on in the box of the second, from its first point on: a
            // single point far away must break the gesture as well.
            signk.h2.count = 0;
            signk.state = kH2;
            if (AddPointBreaks(signk.h2, x, y) != 0) BreakInH2();
            break;
        case kH2:
            if (AddPointBreaks(signk.h2, x, y) != 0) BreakInH2();
            break;
        case kPassThrough:
            BasicPointer(Point{x, y});
            break;
        default:
            break;
    }
}

void OnNoPoint() {
    switch (signk.state) {
        case kIdle:
            BasicPointer(std::nullopt);
            break;
        case kH0:
            signk.lift0 = 1;
            signk.state = kL0;
            break;
        case kL0:
            if (++signk.lift0 > kLiftMax) {
                signk.state = kPassThrough;
                ReplayTouchUp(signk.h0);
                Plat().DebugOut("Break in L0");
            }
            break;
        case kH1:
            signk.lift1 = 1;
            signk.state = kL1;
            break;
        case kL1:
            if (++signk.lift1 > kLiftMax) {
                signk.state = kPassThrough;
                ReplayTouchUp(signk.h0);
                ReplayTouchUp(signk.h1);
                Plat().DebugOut("Break in L1");
            }
            break;
        case kH2:
            SignKClick(signk.h0.x[0], signk.h0.y[0]);
            signk.cooldown = 0;
            signk.state = kCooldown;
            break;
        case kPassThrough:
            BasicPointer(std::nullopt);
            signk.state = kIdle;
            break;
        default:
            break;
    }
}

}  // namespace

void SignKPointer(std::optional<Point> point) {
    if (signk.state == kCooldown) {
        // Points or not, the reports right after the click are swallowed.
        if (++signk.cooldown > kCooldownCalls) signk.state = kIdle;
        return;
    }
    if (point) {
        OnPoint(point->x, point->y);
    } else {
        OnNoPoint();
    }
}

void SignKClick(double x, double y) {
    Plat().DebugOut("SignK detected");
    SendRightClick(x, y);
}

void ReplayTouch(const TouchBuffer& touch) {
    for (int i = 0; i < touch.count; ++i) BasicPointer(Point{touch.x[i], touch.y[i]});
}

void ReplayTouchUp(const TouchBuffer& touch) {
    ReplayTouch(touch);
    BasicPointer(std::nullopt);
}

void ResetSignKPointer() {
    signk = SignKPointerState{};
}

}  // namespace padlink
