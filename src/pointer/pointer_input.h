// The entry of pointer output: one call per report, in the mode the shared block selects.
#pragma once

#include <optional>

#include "core/point.h"

namespace padlink {

// Passes the report on to the gesture mode when SignKMode is set, else to the hold mode when
// HoldMode is set, else to the default mode. `point` is the report's screen point, none when it
// has no usable one. The selection is read on every call; each mode keeps its own state across
// changes.
void PointerInput(std::optional<Point> point);

// Before a calibration run takes the pen away: every mode ends its contact, so that no button
// stays down for the whole run (a drag on the desktop) and nothing held back is clicked after
// it. A pressed button is released with the events of a lift.
void ReleasePointerButtons();

}  // namespace padlink
