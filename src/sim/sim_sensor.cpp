// The simulated sensor's interface has no state of its own.
#include "sim/sim_sensor.h"
