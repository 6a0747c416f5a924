// The hold pointer mode: a touch becomes a drag, a right click (held still) or a left click.
#pragma once

namespace padlink {

// One report of the hold mode: present is 1 when PointX, PointY hold a usable point.
void HoldPointer(int present);

// Back to the start state (no contact, nothing pending, no press remembered).
void ResetHoldPointer();

}  // namespace padlink
