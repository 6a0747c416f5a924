// Storage of the reference grid and the screen scales.
#include "calibration/tables/reference_grid.h"

namespace padlink {

int refNx = 0;
int refNy = 0;
int scrX = 0;
int scrY = 0;
double RefScaleX = 0.0;
double RefScaleY = 0.0;
double AbsScaleX = 0.0;
double AbsScaleY = 0.0;
int RefPixX[kMaxRefN] = {};
int RefPixY[kMaxRefN] = {};
double RefUnitX[kMaxRefN] = {};
double RefUnitY[kMaxRefN] = {};
double LimitLoX = 0.0;
double LimitHiX = 0.0;
double LimitLoY = 0.0;
double LimitHiY = 0.0;

}  // namespace padlink
