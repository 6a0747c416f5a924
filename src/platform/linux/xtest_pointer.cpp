// XTest pointer: absolute moves and button presses faked in the X server.
#include "platform/linux/xtest_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/platform.h"

namespace padlink {

// Fakes pointer input over one X connection, holding its mutex for the whole of each method so
// that a Close from another thread can't free the display in mid-request. Open keeps the
// connection only when the server has XTest, so a non-null display means that input can be faked.
// Before a successful Open and after Close, the sending methods do nothing.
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

void XtestPointer::Move(double x, double y, const MonitorPlacement& placement) {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    Display* display = display_.Get();
    if (display == nullptr) return;
    ScreenRect monitor = placement.monitor;
    // With no known placement the point is taken as lying on the whole screen, whose origin is 0,
    // 0, so no offset is added.
    if (!placement.known) {
        int screen = DefaultScreen(display);
        monitor = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    }
    // XTest moves in root-window pixels: the monitor's place on the desktop is added.
    XTestFakeMotionEvent(display, DefaultScreen(display),
                         MonitorToDesktopPixel(x, monitor.x, monitor.width),
                         MonitorToDesktopPixel(y, monitor.y, monitor.height), CurrentTime);
    // Xlib buffers requests; without the flush the move could wait until something else empties
    // the buffer.
    XFlush(display);
}

void XtestPointer::Button(uint32_t button) {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    Display* display = display_.Get();
    if (display == nullptr) return;
    // Down is tested before up for each button, so a mask holding both makes a click. The last
    // argument is a delay in milliseconds, and CurrentTime is 0: no delay.
    if (button & kMouseLeftDown) XTestFakeButtonEvent(display, 1, True, CurrentTime);
    if (button & kMouseLeftUp) XTestFakeButtonEvent(display, 1, False, CurrentTime);
    if (button & kMouseRightDown) XTestFakeButtonEvent(display, 3, True, CurrentTime);
    if (button & kMouseRightUp) XTestFakeButtonEvent(display, 3, False, CurrentTime);
    XFlush(display);
}

void XtestPointer::ResetScreenSaver() {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    Display* display = display_.Get();
    // The qualifier is needed because the method's own name hides the free function.
    if (display != nullptr) padlink::ResetScreenSaver(display);
}

}  // namespace padlink
