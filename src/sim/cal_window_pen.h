// The simulated person at the screen as the companion's calibration window: serves
// "SCWCAL_WINDOW" in the runtime folder and touches each target the driver shows there. So the
// pen follows the driver's own pace, however busy the machine, instead of a fixed one.
#pragma once

#include <string>

#include "sim/cal_responder.h"

namespace padlink::sim {

class CalWindowPen {
  public:
    CalWindowPen() = default;
    CalWindowPen(const CalWindowPen&) = delete;
    CalWindowPen& operator=(const CalWindowPen&) = delete;
    ~CalWindowPen() { Stop(); }

    // Serves the window at `path` (empty: the runtime folder's) on a thread of its own; false,
    // with `error` set, when it cannot (another window is served there, or not on this system).
    bool Start(const std::string& path, CalResponder& person, std::string* error);
    void Stop();

  private:
    struct Server;
    Server* server_ = nullptr;
};

}  // namespace padlink::sim
