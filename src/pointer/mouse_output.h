// The pointer's effects in the five mouse_event forms, shared by all pointer modes.
#pragma once

#include <cstdint>

namespace padlink {

// Absolute coordinate of a screen position: trunc(pixels · scale). Points in the margins give
// values below 0 or above 65535, which are passed on as they are.
int32_t AbsCoord(double pixels, double scale);

void SendMove(double x, double y);  // absolute move to the screen point (x, y)
void SendLeftDown();
void SendLeftUp();
void SendRightDown();
void SendRightUp();

// The short pause between two synthetic button events.
void ShortWait();

// Move to (x, y), right down, a short pause, right up.
void SendRightClick(double x, double y);

}  // namespace padlink
