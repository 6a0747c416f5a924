// A small X client for the desktop tests: a window that records the pointer events it gets,
// and screenshots of the root window.
#pragma once

// Included after gtest by the tests: the X headers define macros (None) that clash with it.
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace padlink::test {

// A rectangle of the screen as it looked, one 0xRRGGBB value per pixel, row by row.
struct Screenshot {
    int x, y, width, height;
    std::vector<uint32_t> pixels;  // empty when the screen could not be read
    // The colour of screen pixel (px, py), which must lie inside the rectangle.
    uint32_t At(int px, int py) const {
        return pixels[static_cast<size_t>((py - y) * width + (px - x))];
    }
};

struct PointerEvent {
    int type;         // ButtonPress, ButtonRelease or MotionNotify
    unsigned button;  // for presses and releases
    unsigned state;   // modifier and button state before the event
    int rootX, rootY;
};

class X11Client {
  public:
    X11Client();
    ~X11Client();
    bool Connected() const { return display_ != nullptr; }
    Display* Get() const { return display_; }

    // Maps a window at (x, y) of size w × h, filled with `background` (0xRRGGBB), that listens
    // for button presses, releases and motion.
    void ShowWindow(int x, int y, int width, int height, unsigned long background);
    // The pointer events that arrive within `ms` milliseconds, until one of `stopType` arrives.
    std::vector<PointerEvent> Events(int ms, int stopType);
    // The colour (0xRRGGBB) of the screen's pixel at (x, y).
    uint32_t Pixel(int x, int y);
    // The screen's pixels in the rectangle at (x, y) of size width × height.
    Screenshot Capture(int x, int y, int width, int height);

  private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

}  // namespace padlink::test
