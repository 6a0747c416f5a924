// Device notifications: the removal probe that tells whether the removed device was the sensor.
#include "app/padlink_dlg.h"
#include "core/driver_end.h"
#include "core/share_block.h"
#include "platform/platform.h"

namespace padlink {

namespace {

constexpr uint32_t kQueryChangeConfig = 0x0017;
constexpr uint32_t kRemovePending = 0x8003;
constexpr uint32_t kRemoveComplete = 0x8004;
constexpr uint32_t kTypeSpecific = 0x8005;
constexpr uint32_t kUserDefined = 0xFFFF;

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
    EndDriver(EndReason::Unplugged);
}

}  // namespace padlink
