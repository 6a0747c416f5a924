// The monitors of the Windows desktop, in physical pixels (the driver is per-monitor DPI aware),
// and the one the sensor's screen is on: --output by device name or number, else the primary.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/win32_api.h"

namespace padlink {

struct Win32Monitor {
    int number = 0;    // 1, 2, ... in the system's order
    std::string name;  // the device name, "\\.\DISPLAY1"
    RECT rect{};       // on the virtual desktop
    bool primary = false;
};

// Every monitor of the desktop, in the system's order.
std::vector<Win32Monitor> ListMonitors();

// The monitor that `output` names: its number, or its device name with or without the "\\.\"
// in front, in any case; the primary one for an empty `output`. False when there is none such.
bool FindMonitor(const std::string& output, Win32Monitor* found);

// What the monitors are, for a line that refuses an --output: "1 (\\.\DISPLAY1), 2 (...)".
std::string MonitorList();

}  // namespace padlink
