// The dialog's start: initialisation and the one connection to the sensor.
#include <utility>

#include "app/driver_mode.h"
#include "app/padlink_dlg.h"
#include "app/report_dispatch.h"
#include "app/share_block_open.h"
#include "core/driver_end.h"
#include "core/share_block.h"
#include "device/command_channel.h"
#include "hid/sensor_link.h"
#include "platform/platform.h"
#include "settings/hw_settings.h"

namespace padlink {

namespace {

// Why OpenSensor found no usable sensor, as the platform saw it.
EndReason NoSensorReason(HidFailure failure) {
    switch (failure) {
        case HidFailure::NoAccess:
            return EndReason::NoAccess;
        case HidFailure::CannotConnect:
            return EndReason::CannotConnect;
        case HidFailure::NoDevice:
            break;
    }
    return EndReason::NoSensor;
}

}  // namespace

bool CPadlinkDlg::OnInitDialog() {
    ModeAtStart();
    ResetChannel();
    OpenOrCreateShareBlock();
    // Hiding the window, the About item and the icons are the window side's (the platform's).
    WriteFailed = false;
    Connect();
    return true;
}

void CPadlinkDlg::Connect() {
    Platform& plat = Plat();
    ReadHwSettings();
    plat.SleepMs(200);
    CloseSensor();
    plat.SleepMs(200);
    // The start-up sequence owns the command channel from before the sensor is opened: a
    // calibration request, pending already or coming with the first reports, waits until
    // start-up has finished instead of starting a run beside it. Nothing else can own the channel
    // yet; if something does, a second worker must not start on it.
    ChannelLease lease = TryClaimChannel();
    if (!lease) {
        plat.DebugOut("Command channel in use!");
        EndDriver(EndReason::ChannelInUse);
    }
    if (OpenSensor(SensorReportSink, this) != 0) EndDriver(NoSensorReason(Plat().LastHidFailure()));
    ShareStore(lpShare->LinkState, 1);
    WriteFailed = false;
    plat.StartSendTimer(15);
    plat.DebugOut("Connected!");
    ModeConnected();
    plat.SleepMs(500);
    StartWorker(Worker::Startup, std::move(lease));
}

}  // namespace padlink
