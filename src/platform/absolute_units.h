// The absolute units of the mouse_event forms, which Windows takes and the trace records: 0..65535
// across the screen. The driver hands pointer moves to the seam in screen pixels; only what speaks
// these units converts.
#pragma once

#include <cstdint>

namespace padlink {

// Absolute coordinate of a screen position: trunc(pixels · scale). Points in the margins give
// values below 0 or above 65535, which are passed on as they are; a value that no 32-bit
// coordinate can hold saturates, so that a wild point can never do worse than pin the pointer to
// an edge.
int32_t AbsCoord(double pixels, double scale);

// The same over a screen `extent` pixels long (scale 65535 / extent).
int32_t AbsoluteUnits(double pixels, int extent);

}  // namespace padlink
