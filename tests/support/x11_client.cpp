// The desktop tests' X client: a listening window and root-window screenshots.
#ifndef _WIN32

#include "support/x11_client.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>

namespace padlink::test {

// Connects to the display named by the environment, shows one window that collects pointer events,
// and reads pixels back from the root window. ShowWindow comes before Events, since the events are
// those selected on that window. Apart from the destructor, the methods need a connection that did
// open.
X11Client::X11Client() : display_(XOpenDisplay(nullptr)) {}

X11Client::~X11Client() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

void X11Client::ShowWindow(int x, int y, int width, int height, unsigned long background) {
    XSetWindowAttributes attributes{};
    // The window manager leaves such a window alone, so it appears exactly at the given place and
    // without a frame.
    attributes.override_redirect = True;
    attributes.background_pixel = background;
    // StructureNotifyMask is what brings the MapNotify awaited below; without it that loop would
    // never end.
    attributes.event_mask =
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
    window_ =
        XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display_, window_);
    XEvent event;
    // Input sent before the window is mapped would miss it, so this blocks until the server
    // confirms; earlier events are dropped.
    do XNextEvent(display_, &event);
    while (event.type != MapNotify);
    XSync(display_, False);
}

std::vector<PointerEvent> X11Client::Events(int ms, int stopType) {
    std::vector<PointerEvent> events;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        // XPending also counts events Xlib has already read from the socket, which poll would not
        // see. Polling for at most 20 ms keeps the deadline checked while nothing arrives.
        if (XPending(display_) == 0) {
            pollfd pfd{ConnectionNumber(display_), POLLIN, 0};
            poll(&pfd, 1, 20);
            continue;
        }
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ButtonPress || event.type == ButtonRelease) {
            events.push_back({event.type, event.xbutton.button, event.xbutton.state,
                              event.xbutton.x_root, event.xbutton.y_root});
        } else if (event.type == MotionNotify) {
            // Motion has no button, so 0 stands in its place; positions are root coordinates, as
            // for buttons.
            events.push_back(
                {event.type, 0, event.xmotion.state, event.xmotion.x_root, event.xmotion.y_root});
        }
        // Checked after recording, so a pointer event that stops the wait is the last one
        // returned.
        if (event.type == stopType) break;
    }
    return events;
}

uint32_t X11Client::Pixel(int x, int y) {
    Screenshot shot = Capture(x, y, 1, 1);
    // Captured pixels are masked to 24 bits, so 0xFFFFFFFF cannot be mistaken for a real colour,
    // not even white.
    return shot.pixels.empty() ? 0xFFFFFFFF : shot.pixels[0];
}

Screenshot X11Client::Capture(int x, int y, int width, int height) {
    Screenshot shot{x, y, width, height, {}};
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return shot;
    shot.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Rows are stored one after another: in a capture 4 wide, column 1 of row 2 is pixels[9].
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            shot.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFF);
    XDestroyImage(image);
    return shot;
}

}  // namespace padlink::test

#endif
