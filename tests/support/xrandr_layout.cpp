// RandR monitors and modes for the desktop tests, on the Xvfb screen of $DISPLAY.
#ifndef _WIN32

#include "support/xrandr_layout.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <string>

namespace padlink::test {

namespace {

// Millimetres as a 96 dpi screen has them.
int Millimetres(int pixels) {
    // Multiplies by 25.4/96 in integers, the product first so that the ratio is not lost, and
    // drops the fraction: 1920 pixels give 508 mm, 1024 give 270.
    return pixels * 254 / 960;
}

bool AddMonitor(Display* display, XRRScreenResources* resources, const TestMonitor& wanted,
                bool withOutput) {
    // The allocation has room for just the output count given here, so outputs[0] may be written
    // below only when `withOutput` is true.
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, withOutput ? 1 : 0);
    if (monitor == nullptr) return false;
    monitor->name = XInternAtom(display, wanted.name.c_str(), False);
    monitor->primary = wanted.primary ? True : False;
    monitor->x = wanted.x;
    monitor->y = wanted.y;
    monitor->width = wanted.width;
    monitor->height = wanted.height;
    monitor->mwidth = Millimetres(wanted.width);
    monitor->mheight = Millimetres(wanted.height);
    if (withOutput) monitor->outputs[0] = resources->outputs[0];
    // This request has no reply; the XSync in SetMonitors waits until the server has handled it.
    XRRSetMonitor(display, DefaultRootWindow(display), monitor);
    XFree(monitor);
    return true;
}

// A mode of the server of that size, made and given to the output when there is none yet.
RRMode ModeOfSize(Display* display, Window root, XRRScreenResources* resources, int width,
                  int height) {
    for (int i = 0; i < resources->nmode; ++i) {
        const XRRModeInfo& mode = resources->modes[i];
        // Only the size is compared, so the first match wins whatever its refresh rate, and a mode
        // made by an earlier call is found again.
        if (static_cast<int>(mode.width) == width && static_cast<int>(mode.height) == height)
            return mode.id;
    }
    std::string name = "test-" + std::to_string(width) + "x" + std::to_string(height);
    XRRModeInfo* info = XRRAllocModeInfo(name.c_str(), static_cast<int>(name.size()));
    info->width = static_cast<unsigned>(width);
    info->height = static_cast<unsigned>(height);
    info->hTotal = static_cast<unsigned>(width + 100);
    info->vTotal = static_cast<unsigned>(height + 50);
    // The refresh rate is the dot clock over the total pixels, blanking included, so this gives 60
    // Hz: 800 x 600 makes 60 x 900 x 650 = 35,100,000.
    info->dotClock = 60ul * info->hTotal * info->vTotal;
    RRMode mode = XRRCreateMode(display, root, info);
    XRRFreeModeInfo(info);
    // The output must list the mode before SetOutputMode can drive that output with it.
    XRRAddOutputMode(display, resources->outputs[0], mode);
    return mode;
}

}  // namespace

bool SetMonitors(const std::vector<TestMonitor>& monitors) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    // AddMonitor reads outputs[0] for the first monitor, so a screen without outputs fails here.
    // With an output present, an empty list changes nothing and returns true.
    bool done = resources != nullptr && resources->noutput > 0;
    // Stops at the first failure; monitors already sent to the server stay.
    for (size_t i = 0; done && i < monitors.size(); ++i)
        done = AddMonitor(display, resources, monitors[i], i == 0);
    if (resources != nullptr) XRRFreeScreenResources(resources);
    XSync(display, False);
    XCloseDisplay(display);
    return done;
}

bool SetOutputMode(int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    bool done = resources != nullptr && resources->ncrtc > 0 && resources->noutput > 0;
    // The width alone decides between setting a mode and switching off; the height is not looked
    // at for that.
    if (done && width > 0) {
        RRMode mode = ModeOfSize(display, root, resources, width, height);
        done = XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, 0, 0, mode,
                                RR_Rotate_0, resources->outputs, 1) == RRSetConfigSuccess;
    } else if (done) {
        // RandR takes the mode None only together with an empty output list; the pair disables the
        // CRTC.
        done = XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, 0, 0, None,
                                RR_Rotate_0, nullptr, 0) == RRSetConfigSuccess;
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    XSync(display, False);
    XCloseDisplay(display);
    return done;
}

}  // namespace padlink::test

#endif
