// A point as a value: screen pixels of the sensor's monitor, or sensor coordinates (u, v).
#pragma once

namespace padlink {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

}  // namespace padlink
