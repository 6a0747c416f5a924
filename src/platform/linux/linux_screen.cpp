// Screen size and target drawing on Linux: the sensor's monitor on the X display when one is
// reachable, else the kernel's display driver for the size and no drawing.
#include <mutex>
#include <string>

#include "platform/linux/drm_screen.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_targets.h"

namespace padlink {

namespace {

constexpr int kFallbackWidth = 1920;
constexpr int kFallbackHeight = 1080;

}  // namespace

// The sensor's monitor, not the whole desktop: the calibration's grid and the pointer's
// absolute coordinates span that monitor alone.
void LinuxPlatform::ScreenSize(int* width, int* height) {
    std::string monitor;
    bool guessed = false;
    if (!MonitorForMaths(width, height, &monitor) && !DrmScreenSize(width, height)) {
        *width = kFallbackWidth;
        *height = kFallbackHeight;
        guessed = true;
        DebugOut("Screen: no X display and no connected DRM screen; taking 1920 x 1080");
    }
    screenWidth_ = *width;
    screenHeight_ = *height;
    SayScreen(*width, *height, guessed, monitor);
}

// A size that is a guess is said as a warning: the calibration's maths and pointer input take
// it as if it were the screen, and only the person can tell that it is not.
void LinuxPlatform::SayScreen(int width, int height, bool guessed, const std::string& monitor) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    {
        std::lock_guard<std::mutex> lock(screenSaidMutex_);
        const std::string said = size + (guessed ? " guessed " : " ") + monitor;
        if (said == screenSaid_) return;
        screenSaid_ = said;
    }
    PublishFact("screen", size);
    PublishFact("screen-guessed", guessed ? "yes" : "");
    PublishFact("monitor", monitor);
    const std::string shown = std::to_string(width) + " x " + std::to_string(height);
    if (guessed) {
        Tell(Notice::Warning, ("no X display and no connected DRM screen: the screen is taken to "
                               "be " +
                               shown + "; start the driver in the graphical session (DISPLAY)")
                                  .c_str());
        return;
    }
    const std::string text =
        "the screen is " + shown + (monitor.empty() ? "" : " (monitor " + monitor + ")");
    Tell(Notice::Info, text.c_str());
}

void LinuxPlatform::DrawCircle(int x, int y, TargetColour colour) {
    // The simulated sensor's person looks at the screen too.
    if (options_.sensor == "sim" && colour == TargetColour::Green) hid_.TargetShown(x, y);
    // The grid's pixels are the monitor's; the target windows live in root-window pixels.
    MonitorPlacement at = MonitorNow();
    if (!at.known && OpenMonitors()) at = MonitorNow();
    std::lock_guard<std::mutex> lock(screenDisplay_.Mutex());
    if (screenDisplay_.Open())
        targets_.Draw(screenDisplay_.Get(), at.monitor.x + x, at.monitor.y + y, colour);
}

void LinuxPlatform::Repaint() {
    std::lock_guard<std::mutex> lock(screenDisplay_.Mutex());
    if (screenDisplay_.Get() != nullptr) targets_.RemoveAll(screenDisplay_.Get());
}

void LinuxPlatform::CloseScreen() {
    std::lock_guard<std::mutex> lock(screenDisplay_.Mutex());
    if (screenDisplay_.Get() != nullptr) targets_.RemoveAll(screenDisplay_.Get());
    screenDisplay_.Close();
}

}  // namespace padlink
