// Screen size and target drawing on Linux. Placeholder until X11 and DRM exist.
#include "platform/linux/linux_platform.h"

namespace padlink {

void LinuxPlatform::ScreenSize(int* width, int* height) {
    *width = 1920;
    *height = 1080;
}
void LinuxPlatform::DrawCircle(int, int, TargetColour) {}
void LinuxPlatform::Repaint() {}

}  // namespace padlink
