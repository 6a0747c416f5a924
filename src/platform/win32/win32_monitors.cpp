// The monitors of the Windows desktop through EnumDisplayMonitors and GetMonitorInfo.
#include "platform/win32/win32_monitors.h"

#include <cstdlib>

namespace padlink {

namespace {

// Called once per monitor; returning TRUE keeps the enumeration going. A monitor whose details
// cannot be read is skipped and uses up no number, so the numbers run from 1 without gaps.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* monitors = reinterpret_cast<std::vector<Win32Monitor>*>(data);
    MONITORINFOEXA info{};
    // The size tells GetMonitorInfoA that this is the extended structure, the one with room for
    // szDevice.
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return TRUE;
    Win32Monitor found;
    found.number = static_cast<int>(monitors->size()) + 1;
    found.name = info.szDevice;
    found.rect = info.rcMonitor;
    found.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    monitors->push_back(found);
    return TRUE;
}

// Lowers A to Z only, whatever the locale.
std::string Folded(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The device name without the "\\.\" that every one starts with.
std::string ShortName(const std::string& name) {
    // The escaped literal is four characters long, so "\\.\DISPLAY1" becomes "DISPLAY1".
    return name.rfind("\\\\.\\", 0) == 0 ? name.substr(4) : name;
}

// A whole number of decimal digits, else 0.
int MonitorNumber(const std::string& text) {
    // At most three digits keeps atoi in range: "12" gives 12, while "1000" and "DISPLAY1" give 0
    // and are then compared as names.
    if (text.empty() || text.size() > 3) return 0;
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    return std::atoi(text.c_str());
}

}  // namespace

std::vector<Win32Monitor> ListMonitors() {
    std::vector<Win32Monitor> monitors;
    // The callback runs before this call returns, so passing the address of a local vector is
    // sound.
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

bool FindMonitor(const std::string& output, Win32Monitor* found) {
    const std::vector<Win32Monitor> monitors = ListMonitors();
    const int number = MonitorNumber(output);
    for (const Win32Monitor& monitor : monitors) {
        // An empty output picks the primary, a nonzero number is compared by number alone, and the
        // rest by folded short name.
        bool match = output.empty() ? monitor.primary
                     : number != 0  ? monitor.number == number
                                    : Folded(ShortName(monitor.name)) == Folded(ShortName(output));
        if (match) {
            *found = monitor;
            return true;
        }
    }
    // A named monitor that matched nothing fails here with *found untouched; only an empty output
    // goes on.
    if (!output.empty()) return false;
    // No monitor listed at all: the primary screen as the system metrics give it.
    found->number = 1;
    found->name = "";
    found->rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    found->primary = true;
    return true;
}

std::string MonitorList() {
    std::string list;
    for (const Win32Monitor& monitor : ListMonitors()) {
        if (!list.empty()) list += ", ";
        list += std::to_string(monitor.number) + " (" + monitor.name + ")";
    }
    return list.empty() ? "none" : list;
}

}  // namespace padlink
