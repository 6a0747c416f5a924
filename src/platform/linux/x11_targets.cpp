// Target circles on X11: an override-redirect window per circle, shaped to the circle, input
// transparent, its picture kept as the window's background so the server repaints it alone.
#include "platform/linux/x11_targets.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace padlink {

namespace {

constexpr int kRadius = 6;     // the circle's bounding box runs 6 pixels each way
constexpr int kPenWidth = 5;   // the ring is drawn 5 pixels wide, centred on the circle
constexpr int kHalfSide = 10;  // the window reaches past the ring's outer edge (6 + 2.5)
constexpr int kSide = 2 * kHalfSide + 1;

unsigned long GreenPixel(Display* display) {
    XColor colour{};
    colour.red = 50 * 257;
    colour.green = 255 * 257;
    colour.blue = 0;
    colour.flags = DoRed | DoGreen | DoBlue;
    int screen = DefaultScreen(display);
    if (XAllocColor(display, DefaultColormap(display, screen), &colour)) return colour.pixel;
    return WhitePixel(display, screen);
}

// The circle as the pens draw it: the disc filled with white, then the ring over it.
void DrawCircleShape(Display* display, Drawable target, GC gc, unsigned long fill,
                     unsigned long ring) {
    constexpr int corner = kHalfSide - kRadius;
    constexpr int diameter = 2 * kRadius;
    XSetForeground(display, gc, fill);
    XFillArc(display, target, gc, corner, corner, diameter, diameter, 0, 360 * 64);
    XSetForeground(display, gc, ring);
    XSetLineAttributes(display, gc, kPenWidth, LineSolid, CapButt, JoinMiter);
    XDrawArc(display, target, gc, corner, corner, diameter, diameter, 0, 360 * 64);
}

Pixmap CirclePicture(Display* display, Window root, TargetColour colour) {
    int screen = DefaultScreen(display);
    Pixmap picture = XCreatePixmap(display, root, kSide, kSide,
                                   static_cast<unsigned>(DefaultDepth(display, screen)));
    GC gc = XCreateGC(display, picture, 0, nullptr);
    unsigned long white = WhitePixel(display, screen);
    XSetForeground(display, gc, white);
    XFillRectangle(display, picture, gc, 0, 0, kSide, kSide);
    unsigned long ring =
        colour == TargetColour::Green ? GreenPixel(display) : BlackPixel(display, screen);
    DrawCircleShape(display, picture, gc, white, ring);
    XFreeGC(display, gc);
    return picture;
}

// Only the circle's own pixels belong to the window, and none of them takes input.
void ShapeToCircle(Display* display, Window window) {
    Pixmap mask = XCreatePixmap(display, window, kSide, kSide, 1);
    GC gc = XCreateGC(display, mask, 0, nullptr);
    XSetForeground(display, gc, 0);
    XFillRectangle(display, mask, gc, 0, 0, kSide, kSide);
    DrawCircleShape(display, mask, gc, 1, 1);
    XFreeGC(display, gc);
    XShapeCombineMask(display, window, ShapeBounding, 0, 0, mask, ShapeSet);
    XFreePixmap(display, mask);
    XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
}

Window CreateCircleWindow(Display* display, int left, int top, Pixmap picture) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = picture;
    Window window = XCreateWindow(display, DefaultRootWindow(display), left, top, kSide, kSide, 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixmap, &attributes);
    int eventBase = 0, errorBase = 0;
    if (XShapeQueryExtension(display, &eventBase, &errorBase)) ShapeToCircle(display, window);
    return window;
}

}  // namespace

void X11Targets::Draw(Display* display, int x, int y, TargetColour colour) {
    Window root = DefaultRootWindow(display);
    Pixmap picture = CirclePicture(display, root, colour);
    Target* same = nullptr;
    for (int i = 0; i < count_; ++i)
        if (targets_[i].x == x && targets_[i].y == y) same = &targets_[i];
    if (same != nullptr) {
        XSetWindowBackgroundPixmap(display, same->window, picture);
        XClearWindow(display, same->window);
        XRaiseWindow(display, same->window);
    } else if (count_ < kMaxTargets) {
        Window window = CreateCircleWindow(display, x - kHalfSide, y - kHalfSide, picture);
        XMapRaised(display, window);
        targets_[count_++] = {window, x, y};
    }
    XFreePixmap(display, picture);
    XSync(display, False);
}

void X11Targets::RemoveAll(Display* display) {
    for (int i = 0; i < count_; ++i) XDestroyWindow(display, targets_[i].window);
    count_ = 0;
    XSync(display, False);
}

}  // namespace padlink
