// Screen size and target drawing on Linux: the X display when one is reachable, else the
// kernel's display driver for the size and no drawing.
#include <X11/Xlib.h>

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

void LinuxPlatform::ScreenSize(int* width, int* height) {
    {
        std::lock_guard<std::mutex> lock(gScreenDisplay.Mutex());
        if (gScreenDisplay.Open()) {
            ScreenRect screen = PrimaryScreenRect(gScreenDisplay.Get());
            *width = screen.width;
            *height = screen.height;
            return;
        }
    }
    if (DrmScreenSize(width, height)) return;
    *width = kFallbackWidth;
    *height = kFallbackHeight;
    DebugOut("Screen: no X display and no connected DRM screen; taking 1920 x 1080");
}

void LinuxPlatform::DrawCircle(int x, int y, TargetColour colour) {
    // The simulated sensor's person looks at the screen too.
    if (options_.sensor == "sim" && colour == TargetColour::Green)
        linuxhid::InProcessTargetShown(x, y);
    std::lock_guard<std::mutex> lock(gScreenDisplay.Mutex());
    if (gScreenDisplay.Open()) gTargets.Draw(gScreenDisplay.Get(), x, y, colour);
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
