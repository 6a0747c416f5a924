// Device notifications: the removal probe that tells whether the removed device was the sensor.
#include <atomic>

#include "app/padlink_dlg.h"
#include "core/share_block.h"
#include "device/command_channel.h"
#include "platform/platform.h"

namespace padlink {

namespace {

constexpr uint32_t kQueryChangeConfig = 0x0017;
constexpr uint32_t kRemovePending = 0x8003;
constexpr uint32_t kRemoveComplete = 0x8004;
constexpr uint32_t kTypeSpecific = 0x8005;
constexpr uint32_t kUserDefined = 0xFFFF;

// The flush before the end goes out through the send timer, which ticks on the thread that
// runs the probe; so it is queued from a thread of its own and given a bounded time. A sensor
// that refuses writes takes none of it, so the wait ends as soon as a write has failed.
std::atomic<bool> gFlushDone{false};

void FlushEntry(void*) {
    FlushSend();
    gFlushDone = true;
}

constexpr uint32_t kRemovalFlushWaitMs = 4000;

void FlushBeforeRemovalExit(CPadlinkDlg* dialog) {
    gFlushDone = false;
    Plat().StartThread(FlushEntry, nullptr);
    for (uint32_t waited = 0;
         waited < kRemovalFlushWaitMs && !gFlushDone && !dialog->WriteFailed.load(); waited += 15) {
        Plat().SleepMs(15);
        dialog->SendTick();
    }
}

}  // namespace

void CPadlinkDlg::OnDeviceChange(uint32_t event) {
    switch (event) {
        case kRemoveComplete:
            RemovalProbe();
            break;
        case kQueryChangeConfig:
            Plat().DebugOut("Querychangeconfig");
            break;
        case kRemovePending:
            Plat().DebugOut("Remove pending");
            break;
        case kTypeSpecific:
            Plat().DebugOut("DeviceTypeSpecific");
            break;
        case kUserDefined:
            Plat().DebugOut("Userdefined");
            break;
        default:
            break;
    }
}

void CPadlinkDlg::RemovalProbe() {
    ShareStore(lpShare->DeviceCode, 0);
    Plat().SleepMs(200);
    if (ShareLoad(lpShare->DeviceCode) != 0) return;  // a report came: another device went away
    ShareStore(lpShare->DriverState, Stopped);
    Plat().Tell(Notice::Info, "the sensor was unplugged; the driver ends");
    FlushBeforeRemovalExit(this);
    Plat().ExitProcess(exit_code::kOk);
}

}  // namespace padlink
