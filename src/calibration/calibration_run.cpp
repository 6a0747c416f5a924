// The calibration run: shows the targets, captures the pen at each, stores the new record in the
// sensor, rebuilds the tables and the sensing window, and returns the driver to running. A run
// that is cancelled or that waits too long at a target goes back to the calibration of before.
#include "calibration/calibration_run.h"

#include <algorithm>

#include "calibration/capture_spread.h"
#include "calibration/run_control.h"
#include "calibration/run_numbers.h"
#include "calibration/run_restore.h"
#include "calibration/sense_window_upload.h"
#include "companion/cal_messages.h"
#include "core/byte_line.h"
#include "core/debug_print.h"
#include "core/device_family.h"
#include "core/point_payload.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/camera_setup.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "device/sensor_running.h"
#include "feedback/tones.h"
#include "platform/platform.h"
#include "points/decode_point.h"
#include "settings/hw_settings.h"
#include "tables/cal_record.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"
#include "tables/sense_bounds.h"

namespace padlink {

namespace {

// The record holds 3 to 7 columns and rows and its margin divisor in one byte; a run keeps its
// grid within that so that the next start accepts what it stores and lays out the same grid.
constexpr int32_t kRunMinRefN = 3;
constexpr int32_t kRunMaxRefN = 7;
constexpr int32_t kRunMaxSideSpace = 255;

// The grid and margin of one run. The companion may write the block's fields at any time, so
// the run reads each of them once, at its start, and works from this copy to the end: the
// targets it shows, the points it captures and the record it stores all follow one grid.
struct RunGrid {
    int32_t columns;
    int32_t rows;
    int32_t sideSpace;
};

// `limited` in place of `n` when they differ, stored back for the companion to see, with a
// debug line naming `what`.
int32_t StoreLimited(int32_t* field, const char* what, int32_t n, int32_t limited) {
    if (limited == n) return n;
    DebugPrintf("Calibration %s %d limited to %d", what, n, limited);
    ShareStore(*field, limited);
    return limited;
}

RunGrid TakeRunGrid() {
    RunGrid run;
    int32_t columns = ShareLoad(lpShare->refNx);
    run.columns = StoreLimited(&lpShare->refNx, "grid", columns,
                               std::clamp(columns, kRunMinRefN, kRunMaxRefN));
    int32_t rows = ShareLoad(lpShare->refNy);
    run.rows =
        StoreLimited(&lpShare->refNy, "grid", rows, std::clamp(rows, kRunMinRefN, kRunMaxRefN));
    // A margin divisor the layout cannot use gets the one it would fall back to; one beyond
    // the record's byte would come back as another margin at the next start.
    int32_t side = ShareLoad(lpShare->sideSpace);
    run.sideSpace = StoreLimited(&lpShare->sideSpace, "sideSpace", side,
                                 side <= 0 ? kFallbackSideSpace : std::min(side, kRunMaxSideSpace));
    return run;
}

// Shows the targets one by one and captures the pen at each. Ends early when the run is
// cancelled or a target sees no pen in time; `*target` is then the one it waited at.
RunEnd ShowTargets(bool companion, CaptureSamples* samples, int* target) {
    int p = 0;
    for (int row = 0; row < grid.refNy; ++row) {
        for (int column = 0; column < grid.refNx; ++column) {
            int x = grid.RefPixX[column];
            int y = grid.RefPixY[row];
            ToneOrWait(800, 200);
            if (companion) Plat().SendCalMessage(kCalMessage, x, y);
            if (DrawsTargets()) Plat().DrawCircle(x, y, TargetColour::Green);
            ResetChannel();
            // The grid never holds more points than the record; the bound keeps it so.
            if (p < kMaxCalPoints) {
                Point at;
                const RunEnd captured = CapturePoint(&at, &samples[p]);
                if (captured != RunEnd::Completed) {
                    *target = p;
                    return captured;
                }
                activeCal.UlB[p] = at.x;
                activeCal.VlB[p] = at.y;
            }
            ++p;
            if (DrawsTargets()) Plat().DrawCircle(x, y, TargetColour::Black);
            ToneOrWait(500, 200);
        }
    }
    return RunEnd::Completed;
}

// Once every target is taken the new calibration is stored: a cancel that comes after that is
// told so, so that the person does not take the new calibration for the old one.
void SayIfCancelCameLate() {
    if (!RunStopAsked()) return;
    Plat().DebugOut("Cancel came after the last target");
    Plat().Tell(Notice::Info,
                "the cancel came after the last target was taken; the new calibration is in use");
    ForgetStopRequest();
}

// Whether the wait at a target that started at `shownMs` has lasted longer than allowed.
bool WaitedTooLong(uint64_t shownMs) {
    const int32_t seconds = runControl.CalTargetTimeout.load();
    return seconds > 0 && Plat().NowMs() - shownMs >= static_cast<uint64_t>(seconds) * 1000;
}

// Why a capture stops before it has its samples: a cancel, or no pen in time.
RunEnd CaptureStopped(uint64_t shownMs) {
    if (RunStopAsked()) return RunEnd::Cancelled;
    if (WaitedTooLong(shownMs)) return RunEnd::GivenUp;
    return RunEnd::Completed;
}

// What became of the record, for the person and for padlinkctl. Published before the run
// returns the driver to running, so that whoever waits for that reads this run's outcome.
void SayStored(bool stored) {
    Plat().PublishFact("last-run", stored ? "stored" : "refused");
    Plat().PublishFact("calibration", stored ? "valid" : "refused");
    if (stored) {
        Plat().Tell(Notice::Info, "calibration stored in the sensor");
        return;
    }
    Plat().Tell(Notice::Warning,
                "the sensor refused to store the new calibration: it is used until the driver "
                "starts again, then the sensor's old one is back; run `padlinkctl calibrate` "
                "again, and if the sensor keeps refusing, unplug it and plug it in again");
}

// The record carries the margin the targets were shown with.
void StoreRecord(bool companion, int32_t sideSpace) {
    int n = std::min(grid.refNx * grid.refNy, kMaxCalPoints);
    DebugValues("UlB:", activeCal.UlB, n);
    DebugValues("VlB:", activeCal.VlB, n);
    DebugPrintf("refN=%d %d, sideSpace=%d\n", grid.refNx, grid.refNy, sideSpace);
    uint8_t record[256];
    PackCalRecord(grid.refNx, grid.refNy, sideSpace, activeCal.UlB, activeCal.VlB, record);
    DebugPrintf("For saving: %2x %2x %2x %2x", record[0], record[1], record[2], record[3]);
    int stored = UpCAL(record);
    ToneOrWait(800, 200);
    DebugPrintf("UpCal =%d", stored);
    SayStored(stored == 1);
    if (companion) Plat().SendCalMessage(kCalMessage, kCalStored, 0);
}

}  // namespace

bool DrawsTargets() {
    return hw.DotOn != 0 || sys.StandAlone == 1;
}

RunEnd CapturePoint(Point* sensor, CaptureSamples* samples) {
    const uint64_t shownMs = Plat().NowMs();
    while (CalSample()) {
        const RunEnd stopped = CaptureStopped(shownMs);
        if (stopped != RunEnd::Completed) return stopped;
    }
    double us[3] = {0, 0, 0};
    double vs[3] = {0, 0, 0};
    int k = 0;
    for (;;) {
        const RunEnd stopped = CaptureStopped(shownMs);
        if (stopped != RunEnd::Completed) return stopped;
        if (const std::optional<Point> sample = CalSample()) {
            us[k] = sample->x;
            vs[k] = sample->y;
            if (++k == 3) break;
        } else {
            k = 0;
        }
        Plat().KeepAwake();
    }
    sensor->x = (us[0] + us[1] + us[2]) / 3;
    sensor->y = (vs[0] + vs[1] + vs[2]) / 3;
    if (samples != nullptr) {
        std::copy(us, us + kCaptureSamples, samples->u);
        std::copy(vs, vs + kCaptureSamples, samples->v);
    }
    return RunEnd::Completed;
}

std::optional<Point> CalSample() {
    uint8_t marker = 0;
    for (;;) {
        WaitReply(1, &marker);
        if (marker == 0xFF) return std::nullopt;
        if (marker == 0xFE) break;
    }
    PointPayload payload;
    WaitReply(kPointPayloadBytes, payload.bytes);
    return DecodeCalPoint(payload);
}

void RunES() {
    if (IsMiraFamily()) {
        Plat().DebugOut("Mira system");
        const uint8_t light = 'B';
        QueueCommand(&light, 1);
        Plat().SleepMs(5000);
        QueueCommand(&light, 1);
        // One command in flight: the hold that follows would take the place of this 'B'.
        Plat().SleepMs(100);
    } else {
        Plat().DebugOut("Zeto system ");
        Run();
        Plat().SleepMs(100);
        const uint8_t light = 'B';
        QueueCommand(&light, 1);
        Plat().SleepMs(9000);
    }
}

int LightSeen() {
    Plat().SleepMs(100);
    CamRaise();
    Plat().SleepMs(100);
    ResetChannel();
    Run();
    Plat().SleepMs(500);
    uint8_t frames[50];
    WaitReply(50, frames);
    Hold();
    for (uint8_t byte : frames) {
        if (byte != 0xFF) {
            Plat().DebugOut("Light detected!");
            return 1;
        }
    }
    return 0;
}

bool StrayLightCheck() {
    Hold();
    ResetSenseBounds();
    Plat().SleepMs(100);
    SBD0();
    // A cancel skips the light handling; once started, the sensor's procedure is left to finish.
    // Either way the camera gets its setting back before the run stops.
    if (LightSeen() == 1 && !RunStopAsked()) {
        Plat().DebugOut("Light present!, do Corvel_ES!");
        RunES();
    }
    Hold();
    Plat().SleepMs(100);
    CamRestore();
    Plat().SleepMs(100);
    return !RunStopAsked();
}

WorkerEnd CalibrationRun() {
    const RunSnapshot before = TakeRunSnapshot();
    const RunGrid run = TakeRunGrid();
    LayOutReferenceGrid(run.columns, run.rows, run.sideSpace);
    bool companion = Plat().FindCalWindow();
    if (companion) Plat().SendCalMessage(kCalMessage, kCalStart, 0);
    Plat().DebugOut("Start calibration  ------------ ");
    Plat().Tell(Notice::Info, "calibration started: touch each target with the pen");

    Hold();
    Plat().KeepAwake();
    if (!StrayLightCheck()) {
        return EndStoppedRun(before, companion, RunEnd::Cancelled, 0);
    }
    Plat().KeepAwake();
    Run();

    int target = 0;
    CaptureSamples samples[kMaxCalPoints];
    const RunEnd end = ShowTargets(companion, samples, &target);
    if (end != RunEnd::Completed) {
        return EndStoppedRun(before, companion, end, target);
    }
    if (companion) Plat().SendCalMessage(kCalMessage, kCalTargetsDone, 0);
    // Every target is taken: the run's captures are the calibration in place from here on.
    activeCal.settled = true;
    Hold();
    StoreRecord(companion, run.sideSpace);

    BuildMaps();
    ReportCaptureSpread(samples, std::min(grid.refNx * grid.refNy, kMaxCalPoints));
    ToneOrWait(800, 200);
    Plat().KeepAwake();
    BuildSenseBounds();
    SBD0();
    Plat().KeepAwake();
    ToneOrWait(1000, 100);
    Plat().Repaint();
    SayIfCancelCameLate();
    PublishRunEnded();
    return LetSensorRun();
}

}  // namespace padlink
