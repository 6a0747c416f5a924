// XTest pointer: absolute moves and button presses faked in the X server.
#include "platform/linux/xtest_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/platform.h"

namespace padlink {

bool XtestPointer::Open() {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    if (!display_.Open()) return false;
    Display* display = display_.Get();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        display_.Close();
        return false;
    }
    return true;
}

void XtestPointer::Close() {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    display_.Close();
}

bool XtestPointer::IsOpen() {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    return display_.Get() != nullptr;
}

void XtestPointer::Send(uint32_t flags, int32_t dx, int32_t dy, const MonitorPlacement& placement) {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    Display* display = display_.Get();
    if (display == nullptr) return;
    if ((flags & kMouseMove) && (flags & kMouseAbsolute)) {
        ScreenRect monitor = placement.monitor;
        if (!placement.known) {
            int screen = DefaultScreen(display);
            monitor = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
        }
        // XTest moves in root-window pixels: the monitor's place on the desktop is added.
        int x = MonitorToDesktopPixel(dx, monitor.x, monitor.width);
        int y = MonitorToDesktopPixel(dy, monitor.y, monitor.height);
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    }
    if (flags & kMouseLeftDown) XTestFakeButtonEvent(display, 1, True, CurrentTime);
    if (flags & kMouseLeftUp) XTestFakeButtonEvent(display, 1, False, CurrentTime);
    if (flags & kMouseRightDown) XTestFakeButtonEvent(display, 3, True, CurrentTime);
    if (flags & kMouseRightUp) XTestFakeButtonEvent(display, 3, False, CurrentTime);
    XFlush(display);
}

void XtestPointer::ResetScreenSaver() {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    Display* display = display_.Get();
    if (display != nullptr) padlink::ResetScreenSaver(display);
}

}  // namespace padlink
