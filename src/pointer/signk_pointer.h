// The triple-tap gesture mode: three quick short taps give a right click, all else is a plain pen.
#pragma once

#include <optional>

#include "core/point.h"

namespace padlink {

inline constexpr int kTouchBufferSize = 6;  // a touch ends the gesture at its fifth point

// The points of one touch as delivered (unsmoothed).
struct TouchBuffer {
    double x[kTouchBufferSize];
    double y[kTouchBufferSize];
    int count;
};

// One report of the gesture mode, with its screen point or none.
void SignKPointer(std::optional<Point> point);

// The answer to the gesture: a right click at (x, y).
void SignKClick(double x, double y);

// Feeds a held touch into the default mode, without its release (it goes on live) ...
void ReplayTouch(const TouchBuffer& touch);
// ... and with it (the pen has already lifted).
void ReplayTouchUp(const TouchBuffer& touch);

// Back to the start state (Idle, nothing held).
void ResetSignKPointer();

}  // namespace padlink
