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

    // Sends one mouse_event form: an absolute move lands on the sensor's monitor of
    // `placement`, scaled from 0..65535 to its pixels (the whole X screen when the placement
    // is not known); left is button 1, right is button 3.
    void Send(uint32_t flags, int32_t dx, int32_t dy, const MonitorPlacement& placement);
    // Resets the screen saver's idle time, as user input would.
    void ResetScreenSaver();

  private:
    X11Display display_;
};

}  // namespace padlink
