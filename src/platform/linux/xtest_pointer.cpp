// XTest pointer: absolute moves and button presses faked in the X server.
#include "platform/linux/xtest_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/platform.h"

namespace padlink {

int AbsoluteToPixel(int32_t value, int extent) {
    if (extent <= 0) return 0;
    int64_t pixel = (static_cast<int64_t>(value) * extent + 32767) / 65535;
    return static_cast<int>(std::clamp<int64_t>(pixel, 0, extent - 1));
}

bool XtestPointer::Open() {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    if (!display_.Open()) return false;
    Display* display = display_.Get();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        display_.Close();
        return false;
    }
    // Screen changes (a new resolution, another primary output) arrive as events on this
    // connection; the next move looks for them and takes the new screen.
    randrEventBase_ = -1;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        randrEventBase_ = eventBase;
        XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    }
    screen_ = PrimaryScreenRect(display);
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

void XtestPointer::RefreshScreenOnChange() {
    Display* display = display_.Get();
    bool changed = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (randrEventBase_ >= 0 && event.type == randrEventBase_ + RRScreenChangeNotify) {
            XRRUpdateConfiguration(&event);
            changed = true;
        }
    }
    if (changed) screen_ = PrimaryScreenRect(display);
}

void XtestPointer::Send(uint32_t flags, int32_t dx, int32_t dy) {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    Display* display = display_.Get();
    if (display == nullptr) return;
    if ((flags & kMouseMove) && (flags & kMouseAbsolute)) {
        RefreshScreenOnChange();
        int x = screen_.x + AbsoluteToPixel(dx, screen_.width);
        int y = screen_.y + AbsoluteToPixel(dy, screen_.height);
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
