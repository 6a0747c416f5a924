// The sensor running again at the end of the start-up sequence, a calibration run or a check.
#include "device/sensor_running.h"

#include "device/device_ops.h"
#include "platform/platform.h"

namespace padlink {

WorkerEnd LetSensorRun(void (*beforeSwitch)()) {
    Run();
    Plat().DebugOut("System running ......");
    if (beforeSwitch != nullptr) beforeSwitch();
    return WorkerEnd::Running;
}

}  // namespace padlink
