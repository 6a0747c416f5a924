// The default pointer mode: a touch presses the left button, moving drags, lifting releases.
#pragma once

#include <optional>

#include "core/point.h"

namespace padlink {

// Smoothing of one contact's raw samples; each mode that smooths keeps its own.
struct SampleSmoothing {
    int hasPrev;      // a previous raw sample of the current contact is held
    double prevRawX;  // that raw sample
    double prevRawY;
};

// Smooths the sample of this call: the average of this and the previous raw sample. None for a
// call without a sample and for the first sample of a contact, which only seeds the smoothing.
std::optional<Point> SmoothSample(SampleSmoothing& smoothing, std::optional<Point> raw);

// Sends a move to (x, y) once the pen has gone 3 pixels (|dx| + |dy|) from the last move sent.
void DragMove(double x, double y, double* lastX, double* lastY);

// The latest press of a mode and the one before it, for the double-click aid.
struct PressHistory {
    double pressX, pressY;  // smoothed position of the latest press
    int pressTick;          // ReportCount at the latest press
    double prevPressX, prevPressY;
    int prevPressTick;
};

// Remembers a press at (x, y) now, keeping the latest one as the previous press.
void NotePress(PressHistory& presses, double x, double y);

// At a release, right after left up: when the previous press was less than 25 reports ago and
// the latest press landed a little beside it, adds a click at the latest press so that the
// desktop sees two clicks at one place.
void DoubleClickAid(const PressHistory& presses);

// One report of the default mode, with its screen point or none.
void BasicPointer(std::optional<Point> point);

// Back to the start state (no contact, no press remembered).
void ResetBasicPointer();

}  // namespace padlink
