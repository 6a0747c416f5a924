// Every orderly way out of the driver: the dialog's cancel and its shutdown operation.
#include <cstdlib>

#include "app/padlink_dlg.h"
#include "app/share_block.h"
#include "app/tones.h"
#include "hid/sensor_link.h"
#include "platform/platform.h"

namespace padlink {

void CPadlinkDlg::OnCancel() {
    ShareStore(lpShare->LinkState, -1);
    ShareStore(lpShare->DeviceCode, 0);
    ToneOrWait(300, 300);
    ShareStore(lpShare->DriverState, Stopped);
    Shutdown();
}

void CPadlinkDlg::Shutdown() {
    Plat().StopSendTimer();
    ShareStore(lpShare->DriverState, Stopped);
    CloseSensor();
    Plat().DebugOut("GlidexHID Exit");
    Plat().ExitProcess(0);
    std::abort();  // the backend's exit does not come back
}

}  // namespace padlink
