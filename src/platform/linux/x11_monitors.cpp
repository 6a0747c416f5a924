// Choosing the sensor's monitor among the RandR monitors of the X screen.
#include "platform/linux/x11_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

namespace padlink {

namespace {

// Takes a snapshot of the RandR monitors on every call and picks one from it, keeping nothing
// between calls. ActiveMonitors copies names, rectangles and output names out of Xlib's
// structures, so these can be freed before the choice is made. ChooseMonitor then tries the wanted
// name, the primary monitor and the first monitor in turn, and turns to PrimaryScreenRect when the
// list is empty. DesktopRect is independent of that list and measures the root window.
struct Monitor {
    ScreenRect rect;
    std::string name;
    bool primary = false;
    std::vector<std::string> outputs;
};

// Copies Xlib's string before freeing it. No atom, or a failed lookup, gives an empty name.
std::string AtomName(Display* display, Atom atom) {
    char* text = atom != None ? XGetAtomName(display, atom) : nullptr;
    std::string name = text != nullptr ? text : "";
    if (text != nullptr) XFree(text);
    return name;
}

// The name is built from nameLen, not from a terminator. Without resources or output info it is
// empty, and the monitor can then still be found by its own name.
std::string OutputName(Display* display, XRRScreenResources* resources, RROutput output) {
    XRROutputInfo* info =
        resources != nullptr ? XRRGetOutputInfo(display, resources, output) : nullptr;
    std::string name =
        info != nullptr ? std::string(info->name, static_cast<size_t>(info->nameLen)) : "";
    if (info != nullptr) XRRFreeOutputInfo(info);
    return name;
}

// RandR 1.5 monitors: every active output has one named after it, and `--setmonitor` adds
// others. Empty when the server has no monitors (RandR before 1.5).
std::vector<Monitor> ActiveMonitors(Display* display) {
    std::vector<Monitor> monitors;
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return monitors;
    Window root = DefaultRootWindow(display);
    int count = 0;
    XRRMonitorInfo* infos = XRRGetMonitors(display, root, True, &count);
    if (infos == nullptr) return monitors;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& info = infos[i];
        // Monitors without an area are left out here, so they don't count in monitorCount either.
        if (info.width <= 0 || info.height <= 0) continue;
        Monitor monitor;
        monitor.rect = {info.x, info.y, info.width, info.height};
        monitor.name = AtomName(display, info.name);
        monitor.primary = info.primary != 0;
        for (int k = 0; k < info.noutput; ++k)
            monitor.outputs.push_back(OutputName(display, resources, info.outputs[k]));
        monitors.push_back(monitor);
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    XRRFreeMonitors(infos);
    return monitors;
}

// Monitor names are all tried before any output name. With a first monitor "wall" showing output
// DP-1 and a second one named "DP-1", asking for "DP-1" gives the second. The result points into
// `monitors` and lasts only as long as that vector is unchanged.
const Monitor* Named(const std::vector<Monitor>& monitors, const std::string& wanted) {
    for (const Monitor& monitor : monitors)
        if (monitor.name == wanted) return &monitor;
    for (const Monitor& monitor : monitors)
        for (const std::string& output : monitor.outputs)
            if (output == wanted) return &monitor;
    return nullptr;
}

const Monitor* Primary(const std::vector<Monitor>& monitors) {
    for (const Monitor& monitor : monitors)
        if (monitor.primary) return &monitor;
    return monitors.empty() ? nullptr : &monitors.front();
}

}  // namespace

MonitorChoice ChooseMonitor(Display* display, const std::string& wanted) {
    std::vector<Monitor> monitors = ActiveMonitors(display);
    MonitorChoice choice;
    choice.monitorCount = static_cast<int>(monitors.size());
    const Monitor* chosen = wanted.empty() ? nullptr : Named(monitors, wanted);
    // Set before the fallback below, so a primary monitor that stands in for a missing name still
    // reports false.
    choice.wantedFound = chosen != nullptr;
    if (chosen == nullptr) chosen = Primary(monitors);
    if (chosen != nullptr) {
        choice.rect = chosen->rect;
        choice.name = chosen->name;
        return choice;
    }
    // An X server without RandR monitors: its primary output, else the whole screen.
    choice.rect = PrimaryScreenRect(display);
    return choice;
}

ScreenRect DesktopRect(Display* display) {
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // A zero status means the request failed; the size Xlib holds for the connection is used then.
    if (XGetGeometry(display, root, &parent, &x, &y, &width, &height, &border, &depth) == 0) {
        int screen = DefaultScreen(display);
        return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    }
    return {0, 0, static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace padlink
