// The pen script of the demonstration: a calibration, then a tap and a stroke, then the end.
#pragma once

#include <string>

namespace padlink::sim {

// The script's text for a screen of `screenW` x `screenH` pixels: the strokes are laid out in
// proportion to the screen, so that they land in the same places on any screen.
std::string DemoPenScript(int screenW, int screenH);

}  // namespace padlink::sim
