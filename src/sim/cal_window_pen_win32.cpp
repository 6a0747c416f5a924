// The calibration window is a Unix socket: padlink-sim on Windows has no window to serve.
#include "sim/cal_window_pen.h"

namespace padlink::sim {

struct CalWindowPen::Server {};

bool CalWindowPen::Start(const std::string&, CalResponder&, std::string* error) {
    *error = "the calibration window cannot be served on this system";
    return false;
}

void CalWindowPen::Stop() {}

}  // namespace padlink::sim
