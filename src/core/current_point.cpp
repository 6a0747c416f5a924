// Storage of the current point.
#include "core/current_point.h"

namespace padlink {

double PointX = 0.0;
double PointY = 0.0;

}  // namespace padlink
