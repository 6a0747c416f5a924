// The simulated sensor inside the driver (--simulate), and the people and programs around it that
// the simulation plays: the companion that asks for a calibration, the person who touches each
// target the driver draws, the hand that pulls the cable.
#pragma once

#include <string>

#include "platform/native_platform.h"

namespace padlink {

// Makes the in-process sensor with the pen script in `scriptFile`, or with the demonstration
// script when it is empty. The file is read and checked here, before any sensor is looked for:
// a script that cannot be read or parsed gives no factory (null), and `error` says why.
InProcessSensorFactory MakeSimulatedSensorFactory(const std::string& scriptFile,
                                                  std::string* error);

}  // namespace padlink
