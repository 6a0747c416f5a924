// A connection to the X server for one service of the backend, and the primary screen's place.
#pragma once

#include <mutex>

typedef struct _XDisplay Display;

namespace padlink {

// One connection, opened on $DISPLAY. A service keeps its own connection and uses it under its
// own lock, so that services called from different threads never share one.
class X11Display {
  public:
    X11Display() = default;
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;
    ~X11Display() { Close(); }

    // Connects when not connected yet; false when no X server can be reached.
    bool Open();
    void Close();
    Display* Get() const { return display_; }
    std::mutex& Mutex() { return mutex_; }

  private:
    Display* display_ = nullptr;
    std::mutex mutex_;
};

// The primary screen in root-window pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// RandR's primary output when there is one with an active mode, else the default screen.
ScreenRect PrimaryScreenRect(Display* display);

// Resets the X server's idle time, which drives its screen saver and the desktop's blanking,
// as user input would.
void ResetScreenSaver(Display* display);

}  // namespace padlink
