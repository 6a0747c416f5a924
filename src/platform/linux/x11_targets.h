// The calibration target circles on an X11 screen, each a small window above all others.
#pragma once

#include "platform/linux/x11_display.h"
#include "platform/platform.h"

namespace padlink {

class X11Targets {
  public:
    // Shows a target circle centred on root-window pixel (x, y): a ring 5 pixels
    // wide in the given colour around a white disc, as the calibration run's pens draw it.
    // A second circle at the same place is drawn over the first (green, then black).
    void Draw(Display* display, int x, int y, TargetColour colour);
    // Takes every circle off the screen; what lay below shows again.
    void RemoveAll(Display* display);
    int Count() const { return count_; }

  private:
    struct Target {
        unsigned long window = 0;
        int x = 0;
        int y = 0;
    };
    // A calibration grid has at most 49 points; the circles of one run fit with room to spare.
    static constexpr int kMaxTargets = 64;

    Target targets_[kMaxTargets];
    int count_ = 0;
};

}  // namespace padlink
