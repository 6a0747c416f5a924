// Lays a test's X screen out as a desktop of several RandR monitors, as `xrandr --setmonitor`
// does, and changes the mode of its output, as plugging and resizing a monitor would.
#pragma once

#ifndef _WIN32

#include <string>
#include <vector>

namespace padlink::test {

struct TestMonitor {
    std::string name;
    int x, y, width, height;
    bool primary = false;
};

// Splits the screen of $DISPLAY into `monitors`. The first one shows the screen's output, so
// that the output's own monitor gives way to it; the others show none. False on failure.
bool SetMonitors(const std::vector<TestMonitor>& monitors);

// Gives the screen's output a new mode of `width` × `height`, or switches it off with 0 × 0.
bool SetOutputMode(int width, int height);

}  // namespace padlink::test

#endif
