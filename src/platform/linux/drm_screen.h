// The screen's size from the kernel's display driver, for when no X display is reachable.
#pragma once

namespace padlink {

// The mode of the first connected connector of the first DRM card that has one: the mode it
// is showing, else its preferred mode, else its first. False when there is none.
bool DrmScreenSize(int* width, int* height);

}  // namespace padlink
