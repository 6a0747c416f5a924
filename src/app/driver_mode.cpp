// The driver's mode, and the workers that own the command channel.
#include "app/driver_mode.h"

#include <mutex>
#include <utility>

#include "calibration/calibration_run.h"
#include "calibration/check_run.h"
#include "calibration/run_control.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "platform/platform.h"
#include "pointer/pointer_input.h"
#include "startup/startup_thread.h"

namespace padlink {

namespace {

// The lease between StartWorker and the thread it starts: one worker at a time owns the channel,
// so one slot is enough.
std::mutex gHandOverMutex;
ChannelLease gHandOver;

void PublishState(int32_t state) {
    ShareStore(lpShare->DriverState, state);
}

WorkerEnd RunWorkerBody(Worker worker) {
    switch (worker) {
        case Worker::Startup:
            return StartupThread(PublishState);
        case Worker::Calibration:
            return CalibrationRun();
        case Worker::Check:
            return CheckRun();
    }
    return WorkerEnd::Running;
}

}  // namespace

void ModeAtStart() {
    sys.SystemRunning = 0;
}

void ModeBlockReady() {
    PublishState(BlockReady);
}

void ModeConnected() {
    PublishState(Connected);
}

void ModeStopped() {
    PublishState(Stopped);
}

bool DriverRunning() {
    return sys.SystemRunning.load() == 1;
}

void ModeForTargets() {
    sys.SystemRunning = 0;
    Plat().DebugOut("Stop running");
    // A touch in progress would otherwise keep its button down through the whole run.
    ReleasePointerButtons();
    // A cancel counts only while the run it meant is going on.
    ForgetStopRequest();
    PublishState(Calibrating);
}

void StartWorker(Worker worker, ChannelLease lease) {
    {
        std::lock_guard<std::mutex> lock(gHandOverMutex);
        gHandOver = std::move(lease);
    }
    switch (worker) {
        case Worker::Startup:
            Plat().StartThread(StartupWorkerThread, nullptr);
            break;
        case Worker::Calibration:
            Plat().StartThread(CalibrationWorkerThread, nullptr);
            break;
        case Worker::Check:
            Plat().StartThread(CheckWorkerThread, nullptr);
            break;
    }
}

WorkerEnd RunWorker(Worker worker, ChannelLease lease) {
    // Start-up begins with the pointer off; a run or a check was switched off by ModeForTargets.
    if (worker == Worker::Startup) sys.SystemRunning = 0;
    const WorkerEnd end = RunWorkerBody(worker);
    if (end == WorkerEnd::Running) {
        sys.SystemRunning = 1;
        PublishState(Running);
    }
    // Given back last: a calibration request waiting for the channel finds the driver running.
    lease.Release();
    return end;
}

ChannelLease TakeHandOver() {
    std::lock_guard<std::mutex> lock(gHandOverMutex);
    return std::move(gHandOver);
}

void StartupWorkerThread(void* /*unused*/) {
    RunWorker(Worker::Startup, TakeHandOver());
}

void CalibrationWorkerThread(void* /*unused*/) {
    RunWorker(Worker::Calibration, TakeHandOver());
}

void CheckWorkerThread(void* /*unused*/) {
    RunWorker(Worker::Check, TakeHandOver());
}

}  // namespace padlink
