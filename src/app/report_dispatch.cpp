// The dispatch of every input report, on the reader thread.
#include "app/report_dispatch.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/driver_mode.h"
#include "app/padlink_dlg.h"
#include "calibration/run_control.h"
#include "calibration/run_numbers.h"
#include "core/driver_end.h"
#include "core/firmware_constants.h"
#include "core/point_payload.h"
#include "core/report_count.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/command_channel.h"
#include "platform/platform.h"
#include "pointer/pointer_input.h"
#include "points/decode_point.h"

namespace padlink {

ReportDispatch dispatch;

namespace {

// A report carries at most six payload bytes, whatever its count byte says.
constexpr int kMaxPayload = 6;

// Takes a pending calibration request when no other worker owns the channel; true when it did.
bool TakeCalibrationRequest() {
    // Acquire: the companion writes the grid of its request before CalibF, with release, and the
    // run reads that grid.
    if (ShareLoadAcquire(lpShare->CalibF) == 0) return false;
    // The start-up sequence or a calibration run still talks to the sensor: the request waits in
    // the shared block for the first report after that worker has finished.
    ChannelLease lease = TryClaimChannel();
    if (!lease) return false;
    // Numbered before the driver shows Calibrating: whoever sees that reads which run it is.
    NumberNewRun();
    // The pointer stops for the run: its targets are what the pen is for while they show.
    ModeForTargets();
    ShareStore(lpShare->CalibF, 0);
    Plat().DebugOut("Calibrate a ------------------------\n");
    ResetChannel();
    StartWorker(Worker::Calibration, std::move(lease));
    return true;
}

// Takes a check asked for while the driver runs, as a calibration request is taken: the pointer
// is off and the channel the check's own while it lasts.
bool TakeCheckRequest() {
    if (!runControl.checkAsked.load() || !DriverRunning()) return false;
    ChannelLease lease = TryClaimChannel();
    if (!lease) return false;
    runControl.checkAsked = false;
    NumberNewCheck();
    ModeForTargets();
    ResetChannel();
    StartWorker(Worker::Check, std::move(lease));
    return true;
}

// A report while the system runs: no light, the header of a position, or its data.
void DispatchPosition(const uint8_t* report, int count) {
    if (count == 1 && report[1] == fw::FrameNoLight) {
        AdvanceReportCount();
        PointerInput(std::nullopt);
        ShareStore(lpShare->DeviceCode, sys.DeviceCode.load());
        ShareStore(lpShare->LinkState, 1);
    } else if (report[1] == fw::FrameHeader) {
        std::memcpy(dispatch.HeaderBytes, report + 2, sizeof dispatch.HeaderBytes);
    } else {
        PointPayload payload;
        std::memcpy(payload.bytes, dispatch.HeaderBytes, 5);
        std::memcpy(payload.bytes + 5, report + 1, 5);
        AdvanceReportCount();
        PointerInput(DecodePoint(payload));
        ShareStore(lpShare->LinkState, 1);
    }
}

}  // namespace

void CPadlinkDlg::OnSensorReport(uint8_t* report) {
    if (TakeCalibrationRequest() || TakeCheckRequest()) return;
    if (report == nullptr) {
        // A read fails when the cable is pulled or the sensor's connection closes: not a fault.
        EndDriver(EndReason::ConnectionClosed);
    }

    ShareStore(lpShare->DeviceCode, sys.DeviceCode.load());
    int count = std::min<int>(report[7], kMaxPayload);
    if (count == 0) return;
    if (DriverRunning()) {
        DispatchPosition(report, count);
    } else {
        AppendReply(report + 1, count);
    }
    report[7] = 0;
}

void SensorReportSink(uint8_t* report, void* context) {
    static_cast<CPadlinkDlg*>(context)->OnSensorReport(report);
}

}  // namespace padlink
