// Where an absolute mouse_event coordinate lands on a desktop of several monitors.
//
// The pointer modes form absolute coordinates over the sensor's monitor: 0..65535 span its
// width and height. X and Wayland compositors spread an absolute input device over the whole
// desktop instead, and XTest moves in root-window pixels; these turn the one into the others.
#pragma once

#include <cstdint>

namespace padlink {

// The pixel an absolute mouse_event coordinate stands for on a monitor `extent` pixels long:
// the nearest one, kept on the monitor.
int AbsoluteToPixel(int32_t value, int extent);

// The desktop pixel of `value` on a monitor that starts at `offset` on the desktop.
int MonitorToDesktopPixel(int32_t value, int offset, int extent);

// The value of a 0..65535 axis spread over a desktop `desktopExtent` pixels long that lands on
// the same pixel as `value` does on the monitor: the middle of that pixel, so that the
// compositor's scaling (value × extent / 65536, rounded down, as libinput does it, or to the
// nearest) finds it. With no desktop known (`desktopExtent` 0) the value is passed on.
int32_t MonitorToDesktopAxis(int32_t value, int offset, int extent, int desktopExtent);

}  // namespace padlink
