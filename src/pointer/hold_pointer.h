// The hold pointer mode: a touch becomes a drag, a right click (held still) or a left click.
#pragma once

#include <optional>

#include "core/point.h"

namespace padlink {

// One report of the hold mode, with its screen point or none.
void HoldPointer(std::optional<Point> point);

// Ends the contact in progress when the pointer is taken away (a calibration run): a drag's left
// button is released as a lift releases it; an undecided touch, which has pressed nothing yet,
// is dropped rather than clicked when the pen is next seen lifted.
void EndHoldContact();

// Back to the start state (no contact, nothing pending, no press remembered).
void ResetHoldPointer();

}  // namespace padlink
