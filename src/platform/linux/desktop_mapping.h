// Where a point of the sensor's monitor lands on a desktop of several monitors.
//
// The pointer modes move to points in pixels of the sensor's monitor. X and Wayland compositors
// spread an absolute input device over the whole desktop instead, and XTest moves in root-window
// pixels; these turn the one into the others.
#pragma once

#include <cstdint>

namespace padlink {

// The pixel a point `pixels` along a monitor `extent` pixels long lies on: the nearest one, kept
// on the monitor (points in the screen's margins lie outside it).
int PixelOnMonitor(double pixels, int extent);

// The desktop pixel of the point on a monitor that starts at `offset` on the desktop.
int MonitorToDesktopPixel(double pixels, int offset, int extent);

// The value of a 0..65535 axis spread over a desktop `desktopExtent` pixels long that lands on
// the same pixel as the point does on the monitor: the middle of that pixel, so that the
// compositor's scaling (value × extent / 65536, rounded down, as libinput does it, or to the
// nearest) finds it. A monitor that is the whole desktop has offset 0 and `desktopExtent` equal
// to `extent`; with no extent known the axis is 0.
int32_t MonitorToDesktopAxis(double pixels, int offset, int extent, int desktopExtent);

}  // namespace padlink
