// Connections to the X server and the primary screen's rectangle through RandR.
#include "platform/linux/x11_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/exit_codes.h"
#include "platform/platform.h"

namespace padlink {

namespace {

// Xlib's default handler ends the process on any protocol error (a window gone, an output
// unplugged between two requests). A pointer driver goes on instead: the request is lost.
int IgnoreProtocolError(Display*, XErrorEvent*) {
    return 0;
}

// Losing the connection (the session ended, the server went away) is fatal to Xlib: its own
// handler calls exit(1) from whichever thread made the request, and static destructors then run
// under the driver's other threads. The driver ends as it does for its other fatal conditions
// instead: one debug line and one line for the person, then the process's exit with the code
// of a display that is not there.
int EndOnLostDisplay(Display*) {
    Plat().DebugOut("X display lost; the driver ends");
    Plat().Tell(Notice::Error, "the X display went away (the session ended?); the driver ends");
    Plat().ExitProcess(exit_code::kNoDisplay);
    return 0;  // not reached: the process has ended
}

// Xlib's error handlers and its thread support belong to the process, not to one connection:
// they are set once, by the first connection of any platform.
std::once_flag gErrorHandlerOnce;

bool OutputRect(Display* display, XRRScreenResources* resources, RROutput output,
                ScreenRect* rect) {
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (info == nullptr) return false;
    bool found = false;
    if (info->connection == RR_Connected && info->crtc != 0) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, info->crtc);
        if (crtc != nullptr && crtc->width > 0 && crtc->height > 0) {
            *rect = {crtc->x, crtc->y, static_cast<int>(crtc->width),
                     static_cast<int>(crtc->height)};
            found = true;
        }
        if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
    }
    XRRFreeOutputInfo(info);
    return found;
}

bool RandrPrimaryRect(Display* display, ScreenRect* rect) {
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return false;
    Window root = DefaultRootWindow(display);
    RROutput primary = XRRGetOutputPrimary(display, root);
    if (primary == 0) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) return false;
    bool found = OutputRect(display, resources, primary, rect);
    XRRFreeScreenResources(resources);
    return found;
}

}  // namespace

bool X11Display::Open() {
    if (display_ != nullptr) return true;
    std::call_once(gErrorHandlerOnce, [] {
        XInitThreads();
        XSetErrorHandler(IgnoreProtocolError);
        XSetIOErrorHandler(EndOnLostDisplay);
    });
    display_ = XOpenDisplay(nullptr);
    return display_ != nullptr;
}

void X11Display::Close() {
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
}

ScreenRect PrimaryScreenRect(Display* display) {
    ScreenRect rect;
    if (RandrPrimaryRect(display, &rect)) return rect;
    int screen = DefaultScreen(display);
    rect.width = DisplayWidth(display, screen);
    rect.height = DisplayHeight(display, screen);
    return rect;
}

void ResetScreenSaver(Display* display) {
    XResetScreenSaver(display);
    XFlush(display);
}

}  // namespace padlink
