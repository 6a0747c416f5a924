// Pointer input through the X server's XTest extension, for X11 sessions without uinput.
#pragma once

#include <cstdint>

#include "platform/linux/desktop_mapping.h"
#include "platform/linux/monitor_tracker.h"
#include "platform/linux/x11_display.h"

namespace padlink {

class XtestPointer {
  public:
    // Connects to the X server; false when none is reachable or it lacks XTest.
    bool Open();
    void Close();
    bool IsOpen();

    // Moves to the point (x, y) in pixels of the sensor's monitor of `placement` (the whole X
    // screen when the placement is not known), kept on that monitor.
    void Move(double x, double y, const MonitorPlacement& placement);
    // A button event (kMouseLeftDown ...): left is button 1, right is button 3.
    void Button(uint32_t button);
    // Resets the screen saver's idle time, as user input would.
    void ResetScreenSaver();

  private:
    X11Display display_;
};

}  // namespace padlink
