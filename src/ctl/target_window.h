// The calibration window on an X display: current target, captured marks and the count.
#pragma once

#include <string>

#include "ctl/target_progress.h"

namespace padlink {

class TargetWindow {
  public:
    TargetWindow() = default;
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;
    ~TargetWindow();

    // Connects to `display` (empty: $DISPLAY) and covers the monitor `output` (a RandR output
    // or monitor name; empty or not there: the primary one), where the driver draws its
    // targets; false when there is no display to show on.
    bool Open(const std::string& display, const std::string& output = "");
    // The display connection, to wait on together with the socket.
    int ConnectionFd() const;

    // Shows the run as it stands, above every other window, and returns once the display has
    // it on the screen.
    void Show(const TargetProgress& progress);
    void Hide();
    // Handles what the display sent (the window repaints itself from its background); true
    // when Esc was pressed in the window.
    bool DrainEvents();

  private:
    struct State;
    State* x_ = nullptr;
};

}  // namespace padlink
