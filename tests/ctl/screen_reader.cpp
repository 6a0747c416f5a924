// Reading an X screen back in a test.
#include "screen_reader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace padlink::test {

namespace {
// Looks at an X display through a connection of its own and sends key presses to it, so a test can
// check what is really on the screen. Open() has to succeed before the other calls, which all use
// the connection it stores; the destructor closes it.
Display* D(void* dpy) {
    return static_cast<Display*>(dpy);
}
}  // namespace

ScreenReader::~ScreenReader() {
    if (dpy_ != nullptr) XCloseDisplay(D(dpy_));
}

bool ScreenReader::Open(const std::string& display) {
    XInitThreads();
    dpy_ = XOpenDisplay(display.c_str());
    return dpy_ != nullptr;
}

unsigned long ScreenReader::Pixel(int x, int y) {
    Display* dpy = D(dpy_);
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
    // A failed read gives a value wider than 24 bits, which no masked pixel below can equal.
    if (image == nullptr) return 0xDEADBEEF;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel & 0xFFFFFF;
}

int ScreenReader::ViewableTopWindows() {
    Display* dpy = D(dpy_);
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count) == 0) return -1;
    int viewable = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(dpy, children[i], &a) != 0 && a.map_state == IsViewable) {
            ++viewable;
        }
    }
    if (children != nullptr) XFree(children);
    return viewable;
}

void ScreenReader::PressEscape() {
    Display* dpy = D(dpy_);
    const KeyCode esc = XKeysymToKeycode(dpy, XK_Escape);
    XTestFakeKeyEvent(dpy, esc, True, CurrentTime);
    XTestFakeKeyEvent(dpy, esc, False, CurrentTime);
    // Waits until the server has handled both events; without it they could still sit in Xlib's
    // output buffer on return.
    XSync(dpy, False);
}

}  // namespace padlink::test
