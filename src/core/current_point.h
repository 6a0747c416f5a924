// The current point: written by point decoding (and by gesture replays), read by pointer output
// and by the calibration run.
#pragma once

namespace padlink {

struct CurrentPoint {
    double PointX = 0.0;
    double PointY = 0.0;

    void Reset() { *this = CurrentPoint{}; }
};
extern CurrentPoint current;

}  // namespace padlink
