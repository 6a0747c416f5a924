// The driver's state between two fuzz inputs: module by module, as ResetDriverState does it, in
// step with it.
#include "fuzz/support/driver_reset.h"

#include "app/report_dispatch.h"
#include "calibration/tables/cal_record.h"
#include "calibration/tables/reference_grid.h"
#include "calibration/tables/sense_bounds.h"
#include "core/current_point.h"
#include "core/report_count.h"
#include "core/system_state.h"
#include "device/camera_setup.h"
#include "device/command_channel.h"
#include "hid/sensor_link_state.h"
#include "pointer/basic_pointer.h"
#include "pointer/hold_pointer.h"
#include "pointer/signk_pointer.h"
#include "settings/hw_settings.h"
#include "settings/product_def.h"

namespace padlink::fuzz {

void ResetDriverForInput() {
    sys.Reset();
    current.Reset();
    reportClock.Reset();
    hw.Reset();
    geometry.Reset();
    link.Reset();
    channel.Reset();
    camTrims.Reset();
    activeCal.Reset();
    grid.Reset();
    senseBounds.Reset();
    ResetBasicPointer();
    ResetHoldPointer();
    ResetSignKPointer();
    dispatch.Reset();
}

}  // namespace padlink::fuzz
