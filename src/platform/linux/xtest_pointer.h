// Pointer input through the X server's XTest extension, for X11 sessions without uinput.
#pragma once

#include <cstdint>

#include "platform/linux/x11_display.h"

namespace padlink {

class XtestPointer {
  public:
    // Connects to the X server; false when none is reachable or it lacks XTest.
    bool Open();
    void Close();
    bool IsOpen();

    // Sends one mouse_event form: an absolute move lands on the primary screen, scaled from
    // 0..65535 to its pixels; left is button 1, right is button 3.
    void Send(uint32_t flags, int32_t dx, int32_t dy);
    // Resets the screen saver's idle time, as user input would.
    void ResetScreenSaver();

  private:
    void RefreshScreenOnChange();

    X11Display display_;
    ScreenRect screen_;
    int randrEventBase_ = -1;
};

// The pixel an absolute mouse_event coordinate stands for on a screen `extent` pixels long:
// the nearest one, kept on the screen.
int AbsoluteToPixel(int32_t value, int extent);

}  // namespace padlink
