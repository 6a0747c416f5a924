// Absolute coordinates of the sensor's monitor to pixels and axis values of the desktop.
#include "platform/linux/desktop_mapping.h"

#include <algorithm>

namespace padlink {

int AbsoluteToPixel(int32_t value, int extent) {
    if (extent <= 0) return 0;
    int64_t pixel = (static_cast<int64_t>(value) * extent + 32767) / 65535;
    return static_cast<int>(std::clamp<int64_t>(pixel, 0, extent - 1));
}

int MonitorToDesktopPixel(int32_t value, int offset, int extent) {
    return offset + AbsoluteToPixel(value, extent);
}

int32_t MonitorToDesktopAxis(int32_t value, int offset, int extent, int desktopExtent) {
    if (desktopExtent <= 0 || extent <= 0) return value;
    int64_t pixel = MonitorToDesktopPixel(value, offset, extent);
    // (pixel + 1/2) × 65536 / desktopExtent, in whole numbers.
    int64_t axis = ((2 * pixel + 1) * 65536) / (2 * static_cast<int64_t>(desktopExtent));
    return static_cast<int32_t>(std::clamp<int64_t>(axis, 0, 65535));
}

}  // namespace padlink
