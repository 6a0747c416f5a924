// The calibration window drawn with Xlib: an override-redirect window over the whole screen,
// painted from a background pixmap so that the display repaints it without our help.
#include "ctl/target_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>

#include "platform/linux/x11_display.h"
#include "platform/linux/x11_monitors.h"

namespace padlink {

namespace {

constexpr int kRingRadius = 20;
constexpr int kRingWidth = 5;
constexpr int kCrossHalf = 10;
constexpr int kCapturedRadius = 8;
const char* const kFonts[] = {"-misc-fixed-bold-r-normal--18-*-*-*-*-*-*-*", "9x15bold", "fixed"};

// The window must never take the program down: a failed request only spoils one picture.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

unsigned long Colour(Display* dpy, int screen, int r, int g, int b) {
    XColor c{};
    c.red = static_cast<unsigned short>(r * 257);
    c.green = static_cast<unsigned short>(g * 257);
    c.blue = static_cast<unsigned short>(b * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(dpy, DefaultColormap(dpy, screen), &c) == 0) return WhitePixel(dpy, screen);
    return c.pixel;
}

}  // namespace

struct TargetWindow::State {
    Display* dpy = nullptr;
    int screen = 0;
    int width = 0;
    int height = 0;
    Window win = 0;
    Pixmap pix = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    bool mapped = false;
    unsigned long black = 0;
    unsigned long white = 0;
    unsigned long green = 0;  // the colour of the driver's own target circles
    unsigned long grey = 0;

    void Text(const std::string& text, int centreY) {
        int w = font != nullptr ? XTextWidth(font, text.data(), static_cast<int>(text.size()))
                                : static_cast<int>(text.size()) * 8;
        XSetForeground(dpy, gc, white);
        XDrawString(dpy, pix, gc, (width - w) / 2, centreY, text.data(),
                    static_cast<int>(text.size()));
    }

    void Draw(const TargetProgress& progress) {
        XSetForeground(dpy, gc, black);
        XFillRectangle(dpy, pix, gc, 0, 0, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
        XSetForeground(dpy, gc, grey);
        for (int i = 0; i < progress.CapturedCount(); ++i) {
            TargetPoint p = progress.Captured(i);
            XFillArc(dpy, pix, gc, p.x - kCapturedRadius, p.y - kCapturedRadius,
                     2 * kCapturedRadius, 2 * kCapturedRadius, 0, 360 * 64);
        }
        int textY = height / 2;
        if (progress.HasCurrent()) {
            TargetPoint p = progress.Current();
            XSetForeground(dpy, gc, green);
            XSetLineAttributes(dpy, gc, kRingWidth, LineSolid, CapRound, JoinRound);
            XDrawArc(dpy, pix, gc, p.x - kRingRadius, p.y - kRingRadius, 2 * kRingRadius,
                     2 * kRingRadius, 0, 360 * 64);
            XSetForeground(dpy, gc, white);
            XSetLineAttributes(dpy, gc, 1, LineSolid, CapButt, JoinMiter);
            XDrawLine(dpy, pix, gc, p.x - kCrossHalf, p.y, p.x + kCrossHalf, p.y);
            XDrawLine(dpy, pix, gc, p.x, p.y - kCrossHalf, p.x, p.y + kCrossHalf);
            // The words keep clear of the target: in the half of the screen it is not in.
            textY = p.y < height / 2 ? height * 3 / 4 : height / 4;
        }
        Text(progress.HeadLine(), textY);
        if (progress.HasCurrent())
            Text("touch the centre of the green ring with the pen", textY + 30);
    }
};

TargetWindow::~TargetWindow() {
    if (x_ == nullptr) return;
    if (x_->font != nullptr) XFreeFont(x_->dpy, x_->font);
    if (x_->gc != nullptr) XFreeGC(x_->dpy, x_->gc);
    if (x_->pix != 0) XFreePixmap(x_->dpy, x_->pix);
    if (x_->win != 0) XDestroyWindow(x_->dpy, x_->win);
    XCloseDisplay(x_->dpy);
    delete x_;
}

bool TargetWindow::Open(const std::string& display, const std::string& output) {
    if (x_ != nullptr) return true;
    XInitThreads();
    Display* dpy = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (dpy == nullptr) return false;
    XSetErrorHandler(IgnoreXError);
    x_ = new State;
    State& s = *x_;
    s.dpy = dpy;
    s.screen = DefaultScreen(dpy);
    // The driver lays its targets out on its monitor: the window covers that monitor, so that
    // a target's pixel is the same in the window as in the driver.
    ScreenRect monitor = ChooseMonitor(dpy, output).rect;
    s.width = monitor.width;
    s.height = monitor.height;
    s.black = BlackPixel(dpy, s.screen);
    s.white = WhitePixel(dpy, s.screen);
    s.green = Colour(dpy, s.screen, 50, 255, 0);
    s.grey = Colour(dpy, s.screen, 128, 128, 128);

    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;  // over everything, without decorations
    attrs.background_pixel = s.black;
    attrs.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask;
    Window root = RootWindow(dpy, s.screen);
    s.win = XCreateWindow(dpy, root, monitor.x, monitor.y, static_cast<unsigned>(s.width),
                          static_cast<unsigned>(s.height), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
    XStoreName(dpy, s.win, "SCWCAL_WINDOW");
    s.pix =
        XCreatePixmap(dpy, s.win, static_cast<unsigned>(s.width), static_cast<unsigned>(s.height),
                      static_cast<unsigned>(DefaultDepth(dpy, s.screen)));
    s.gc = XCreateGC(dpy, s.pix, 0, nullptr);
    for (const char* name : kFonts) {
        s.font = XLoadQueryFont(dpy, name);
        if (s.font != nullptr) break;
    }
    if (s.font != nullptr) XSetFont(dpy, s.gc, s.font->fid);
    XSync(dpy, False);
    return true;
}

int TargetWindow::ConnectionFd() const {
    return x_ != nullptr ? ConnectionNumber(x_->dpy) : -1;
}

void TargetWindow::Show(const TargetProgress& progress) {
    if (x_ == nullptr) return;
    State& s = *x_;
    s.Draw(progress);
    XSetWindowBackgroundPixmap(s.dpy, s.win, s.pix);
    if (!s.mapped) {
        XMapRaised(s.dpy, s.win);
        XEvent ev;
        do {
            XWindowEvent(s.dpy, s.win, StructureNotifyMask, &ev);
        } while (ev.type != MapNotify);
        s.mapped = true;
        // Without a window manager's decorations the window gets no focus of its own: it takes
        // the keyboard while it shows, so that Esc reaches it.
        XGrabKeyboard(s.dpy, s.win, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    } else {
        XRaiseWindow(s.dpy, s.win);
    }
    XClearWindow(s.dpy, s.win);
    XSync(s.dpy, False);
}

void TargetWindow::Hide() {
    if (x_ == nullptr || !x_->mapped) return;
    XUngrabKeyboard(x_->dpy, CurrentTime);
    XUnmapWindow(x_->dpy, x_->win);
    XSync(x_->dpy, False);
    x_->mapped = false;
}

bool TargetWindow::DrainEvents() {
    if (x_ == nullptr) return false;
    bool escape = false;
    while (XPending(x_->dpy) > 0) {
        XEvent ev;
        XNextEvent(x_->dpy, &ev);
        if (ev.type == KeyPress && XLookupKeysym(&ev.xkey, 0) == XK_Escape) escape = true;
    }
    return escape;
}

}  // namespace padlink
