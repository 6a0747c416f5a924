// The pen script of the demonstration: a calibration, then a tap and a stroke, then the end.
#include "sim/demo_script.h"

#include <cstdio>

namespace padlink::sim {

// Integer arithmetic keeps the positions on whole pixels: 1920 x 1080 puts the tap at 960 540 and
// the stroke from 480 270 to 1440 810. 3 * w is formed before the division, so that less is lost
// to rounding.
std::string DemoPenScript(int screenW, int screenH) {
    const int cx = screenW / 2;
    const int cy = screenH / 2;
    char text[768];
    // The arguments must stay in the order of the placeholders. unplug has to remain the last
    // command, because the script parser refuses whatever follows it.
    std::snprintf(text, sizeof text,
                  "# Padlink's demonstration, played by the simulated sensor's pen.\n"
                  "calibrate 4x3 5       # once the driver runs: ask for a calibration; the pen\n"
                  "                      # touches each target the driver shows\n"
                  "lift 50               # half a second away from the screen\n"
                  "tap %d %d 8           # a tap in the middle of the screen\n"
                  "lift 50\n"
                  "drag %d %d %d %d 80   # a stroke from the upper left to the lower right\n"
                  "lift 50\n"
                  "unplug                # the sensor is taken away: the driver ends\n",
                  cx, cy, screenW / 4, screenH / 4, 3 * screenW / 4, 3 * screenH / 4);
    return text;
}

}  // namespace padlink::sim
