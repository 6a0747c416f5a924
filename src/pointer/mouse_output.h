// The pointer's effects, a move in screen pixels and the four button events, shared by all
// pointer modes.
#pragma once

namespace padlink {

void SendMove(double x, double y);  // absolute move to the screen point (x, y), in pixels
void SendLeftDown();
void SendLeftUp();
void SendRightDown();
void SendRightUp();

// The short pause between two synthetic button events.
void ShortWait();

// Move to (x, y), right down, a short pause, right up.
void SendRightClick(double x, double y);

}  // namespace padlink
