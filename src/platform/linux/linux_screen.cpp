// Screen size and target drawing on Linux: the sensor's monitor on the X display when one is
// reachable, else the kernel's display driver for the size and no drawing.
#include "platform/linux/drm_screen.h"
#include "platform/linux/linux_hid.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_targets.h"

namespace padlink {

namespace {

constexpr int kFallbackWidth = 1920;
constexpr int kFallbackHeight = 1080;

// The screen's own connection: the target windows live as long as it does. It is opened at
// first use, and again later when the display was not there yet.
X11Display gScreenDisplay;
X11Targets gTargets;

}  // namespace

// The sensor's monitor, not the whole desktop: the calibration's grid and the pointer's
// absolute coordinates span that monitor alone.
void LinuxPlatform::ScreenSize(int* width, int* height) {
    if (MonitorForMaths(width, height)) return;
    if (DrmScreenSize(width, height)) return;
    *width = kFallbackWidth;
    *height = kFallbackHeight;
    DebugOut("Screen: no X display and no connected DRM screen; taking 1920 x 1080");
}

void LinuxPlatform::DrawCircle(int x, int y, TargetColour colour) {
    // The simulated sensor's person looks at the screen too.
    if (options_.sensor == "sim" && colour == TargetColour::Green)
        linuxhid::InProcessTargetShown(x, y);
    // The grid's pixels are the monitor's; the target windows live in root-window pixels.
    MonitorPlacement at = MonitorNow();
    if (!at.known && OpenMonitors()) at = MonitorNow();
    std::lock_guard<std::mutex> lock(gScreenDisplay.Mutex());
    if (gScreenDisplay.Open())
        gTargets.Draw(gScreenDisplay.Get(), at.monitor.x + x, at.monitor.y + y, colour);
}

void LinuxPlatform::Repaint() {
    std::lock_guard<std::mutex> lock(gScreenDisplay.Mutex());
    if (gScreenDisplay.Get() != nullptr) gTargets.RemoveAll(gScreenDisplay.Get());
}

void LinuxPlatform::CloseScreen() {
    std::lock_guard<std::mutex> lock(gScreenDisplay.Mutex());
    if (gScreenDisplay.Get() != nullptr) gTargets.RemoveAll(gScreenDisplay.Get());
    gScreenDisplay.Close();
}

}  // namespace padlink
