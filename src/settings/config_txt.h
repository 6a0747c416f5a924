// config.txt: the calibration grid and request of a driver that runs without its companion.
#pragma once

namespace padlink {

// Largest calibration grid, across and down, that a stand-alone start accepts from config.txt.
inline constexpr int kMaxConfigRefN = 8;

// Reads config.txt from the working folder into refNy, sideSpace, CalibF and refNx of the shared
// block, puts "refN=..." on the debug output, then limits refNx and refNy to kMaxConfigRefN.
// Without the file the fields keep their values (and are still limited).
void ReadConfigTxt();

}  // namespace padlink
