// The dispatch of every input report, on the reader thread.
#include "app/report_dispatch.h"

#include <algorithm>
#include <cstring>

#include "app/padlink_dlg.h"
#include "calibration/calibration_run.h"
#include "calibration/check_run.h"
#include "calibration/run_control.h"
#include "calibration/run_numbers.h"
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

namespace {

// A report carries at most six payload bytes, whatever its count byte says.
constexpr int kMaxPayload = 6;

// The pointer stops for a run or a check: its targets are what the pen is for while they show.
void StopRunningForTargets() {
    sys.SystemRunning = 0;
    Plat().DebugOut("Stop running");
    // A touch in progress would otherwise keep its button down through the whole run.
    ReleasePointerButtons();
    // A cancel counts only while the run it meant is going on.
    ForgetStopRequest();
    ShareStore(lpShare->DriverState, Calibrating);
}

// Takes a pending calibration request when no other worker owns the channel; true when it did.
bool TakeCalibrationRequest() {
    if (ShareLoad(lpShare->CalibF) == 0) return false;
    // The start-up sequence or a calibration run still talks to the sensor: the request waits in
    // the shared block for the first report after that worker has finished.
    if (!TryClaimChannel()) return false;
    // Numbered before the driver shows Calibrating: whoever sees that reads which run it is.
    NumberNewRun();
    StopRunningForTargets();
    ShareStore(lpShare->CalibF, 0);
    Plat().DebugOut("Calibrate a ------------------------\n");
    ResetChannel();
    Plat().StartThread(CalibrationRun, nullptr);
    return true;
}

// Takes a check asked for while the driver runs, as a calibration request is taken: the pointer
// is off and the channel the check's own while it lasts.
bool TakeCheckRequest() {
    if (!runControl.checkAsked.load() || sys.SystemRunning.load() != 1) return false;
    if (!TryClaimChannel()) return false;
    runControl.checkAsked = false;
    NumberNewCheck();
    StopRunningForTargets();
    ResetChannel();
    Plat().StartThread(CheckRun, nullptr);
    return true;
}

// A report while the system runs: no light, the header of a position, or its data.
void DispatchPosition(const uint8_t* report, int count) {
    if (count == 1 && report[1] == fw::FrameNoLight) {
        AdvanceReportCount();
        PointerInput(0);
        ShareStore(lpShare->DeviceCode, sys.DeviceCode.load());
        ShareStore(lpShare->LinkState, 1);
    } else if (report[1] == fw::FrameHeader) {
        std::memcpy(dispatch.HeaderBytes, report + 2, sizeof dispatch.HeaderBytes);
    } else {
        PointPayload payload;
        std::memcpy(payload.bytes, dispatch.HeaderBytes, 5);
        std::memcpy(payload.bytes + 5, report + 1, 5);
        AdvanceReportCount();
        PointerInput(DecodePoint(payload) != 0 ? 1 : 0);
        ShareStore(lpShare->LinkState, 1);
    }
}

}  // namespace

void CPadlinkDlg::OnSensorReport(uint8_t* report) {
    if (TakeCalibrationRequest() || TakeCheckRequest()) return;
    if (report == nullptr) {
        // A read fails when the cable is pulled or the sensor's connection closes: not a fault.
        Plat().Tell(Notice::Info,
                    "the sensor was unplugged or its connection closed; the driver ends");
        OnCancel();
    }

    ShareStore(lpShare->DeviceCode, sys.DeviceCode.load());
    int count = std::min<int>(report[7], kMaxPayload);
    if (count == 0) return;
    if (sys.SystemRunning.load() == 1) {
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
