// The one place where the fuzz targets touch the driver's loose state between inputs.
#include "fuzz/support/driver_reset.h"

#include "app/report_dispatch.h"
#include "core/current_point.h"
#include "core/report_count.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/camera_setup.h"
#include "device/command_channel.h"
#include "pointer/basic_pointer.h"
#include "pointer/hold_pointer.h"
#include "pointer/signk_pointer.h"
#include "settings/hw_settings.h"

namespace padlink::fuzz {

void ResetDriverForInput() {
    ResetChannel();
    ReleaseChannel();
    IdleTicks = 0;
    SystemRunning = 0;
    StandAlone = 0;
    DeviceCode = 0;
    ReportCount = 0;
    for (uint8_t& b : HeaderBytes) b = 0;
    PointX = 0.0;
    PointY = 0.0;
    dG = dRow = dCol = 0;
    ResetHwSettings();
    ResetBasicPointer();
    ResetHoldPointer();
    ResetSignKPointer();
}

}  // namespace padlink::fuzz
