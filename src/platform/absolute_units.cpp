// Screen pixels to the mouse_event forms' absolute units.
#include "platform/absolute_units.h"

#include <cmath>

namespace padlink {

int32_t AbsCoord(double pixels, double scale) {
    const double value = pixels * scale;
    // A conversion outside the 32-bit range is undefined in the language: saturate instead.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(value);  // truncates toward zero
}

int32_t AbsoluteUnits(double pixels, int extent) {
    return AbsCoord(pixels, 65535.0 / extent);
}

}  // namespace padlink
