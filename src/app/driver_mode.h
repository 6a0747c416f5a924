// The driver's mode: the one place that writes SystemRunning (whether position reports drive the
// pointer) and the block's DriverState, and that starts the workers which talk to the sensor,
// each with the command channel's lease, and applies how they ended.
#pragma once

#include <cstdint>

#include "device/command_channel.h"
#include "device/sensor_running.h"

namespace padlink {

// The workers that own the command channel while they run.
enum class Worker { Startup, Calibration, Check };

// The driver's start: not running (the dialog's start).
void ModeAtStart();
// The shared block is open (DriverState BlockReady).
void ModeBlockReady();
// The sensor is open and the send timer runs (DriverState Connected).
void ModeConnected();
// The driver is ending (DriverState Stopped).
void ModeStopped();
// Whether position reports drive the pointer.
bool DriverRunning();

// Position reports stop driving the pointer while a run's or a check's targets show: the buttons
// go up, a stop request of before is forgotten and the block says Calibrating.
void ModeForTargets();

// Starts `worker` on a thread of its own, handing it `lease`.
void StartWorker(Worker worker, ChannelLease lease);
// Runs `worker` on this thread with `lease`: the mode it starts in, the worker, then the mode of
// how it ended, and last the channel given back (a request waiting for the channel then finds the
// driver running). Tests in simulated time call it, or the thread entries, in place of a thread.
WorkerEnd RunWorker(Worker worker, ChannelLease lease);

// The lease StartWorker handed over, taken by the thread it started (tests in simulated time take
// it in place of that thread).
ChannelLease TakeHandOver();

// The thread entries StartWorker starts; each takes the lease StartWorker handed over.
void StartupWorkerThread(void* unused);
void CalibrationWorkerThread(void* unused);
void CheckWorkerThread(void* unused);

}  // namespace padlink
