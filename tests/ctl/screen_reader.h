// Reading an X screen back in a test: pixels, and which top windows are shown; and the person's
// key presses on it.
#pragma once

#include <string>

namespace padlink::test {

class ScreenReader {
  public:
    ScreenReader() = default;
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;
    ~ScreenReader();

    bool Open(const std::string& display);
    // The pixel at (x, y) of the whole screen as 0xRRGGBB (a 24-bit true-colour screen).
    unsigned long Pixel(int x, int y);
    // How many children of the root window are mapped and viewable.
    int ViewableTopWindows();
    // Presses and releases Esc, as the person at the keyboard would.
    void PressEscape();

  private:
    void* dpy_ = nullptr;
};

}  // namespace padlink::test
