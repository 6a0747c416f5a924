// The current point: written by point decoding (and by gesture replays), read by pointer output
// and by the calibration run.
#pragma once

namespace padlink {

extern double PointX;
extern double PointY;

}  // namespace padlink
