// The monitors of an X desktop through RandR: which one the sensor's screen is on, and the
// desktop that holds them all.
#pragma once

#include <string>

#include "platform/linux/x11_display.h"

namespace padlink {

struct MonitorChoice {
    ScreenRect rect;           // in root-window pixels
    std::string name;          // its RandR name; empty for the whole X screen
    bool wantedFound = false;  // the monitor asked for is this one
    int monitorCount = 0;      // active monitors on the desktop
};

// The monitor named `wanted`, by its RandR monitor name or by the name of an output it shows
// (monitors made with `xrandr --setmonitor` have names of their own). When `wanted` is empty
// or not there: the primary monitor, else the first one, else the whole X screen.
MonitorChoice ChooseMonitor(Display* display, const std::string& wanted);

// The whole desktop: the root window, which absolute pointer devices are spread over and in
// which XTest moves. Asked of the server, so that a resize is seen without events.
ScreenRect DesktopRect(Display* display);

}  // namespace padlink
