// Resetting the driver's state, module by module from the bottom layer up.
#include "app/driver_state.h"

#include "app/report_dispatch.h"
#include "calibration/run_control.h"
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
#include "tables/cal_record.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"
#include "tables/screen_search_tables.h"
#include "tables/sense_bounds.h"

namespace padlink {

// Each module is put back by its own reset call, one after another on the calling thread, with no
// lock held across the sequence. The full reset runs the partial one first and then adds the two
// table sets, so a module listed in the partial reset is covered by both.
void ResetDriverState() {
    ResetDriverStateExceptTables();
    tables.Reset();
    searchTables.Reset();
}

void ResetDriverStateExceptTables() {
    // No step here reports a failure or stops the list; module state without a call here or in the
    // full reset survives both.
    sys.Reset();
    reportClock.Reset();
    hw.Reset();
    geometry.Reset();
    link.Reset();
    channel.Reset();
    camTrims.Reset();
    activeCal.Reset();
    grid.Reset();
    senseBounds.Reset();
    runControl.Reset();
    ResetBasicPointer();
    ResetHoldPointer();
    ResetSignKPointer();
    dispatch.Reset();
}

}  // namespace padlink
