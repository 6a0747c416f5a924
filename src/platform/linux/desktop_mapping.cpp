// Points of the sensor's monitor to pixels and axis values of the desktop.
#include "platform/linux/desktop_mapping.h"

#include <algorithm>
#include <cmath>

namespace padlink {

int PixelOnMonitor(double pixels, int extent) {
    if (extent <= 0) return 0;
    // Written so that a point that is not a number lands on the first pixel.
    if (!(pixels > 0.0)) return 0;
    if (pixels >= extent - 1) return extent - 1;
    return static_cast<int>(std::lround(pixels));
}

int MonitorToDesktopPixel(double pixels, int offset, int extent) {
    return offset + PixelOnMonitor(pixels, extent);
}

int32_t MonitorToDesktopAxis(double pixels, int offset, int extent, int desktopExtent) {
    if (desktopExtent <= 0 || extent <= 0) return 0;
    int64_t pixel = MonitorToDesktopPixel(pixels, offset, extent);
    // (pixel + 1/2) × 65536 / desktopExtent, in whole numbers.
    int64_t axis = ((2 * pixel + 1) * 65536) / (2 * static_cast<int64_t>(desktopExtent));
    return static_cast<int32_t>(std::clamp<int64_t>(axis, 0, 65535));
}

}  // namespace padlink
