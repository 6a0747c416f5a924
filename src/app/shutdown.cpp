// Every orderly way out of the driver: the dialog's cancel and its shutdown operation.
#include <cstdlib>

#include "app/padlink_dlg.h"
#include "core/share_block.h"
#include "feedback/tones.h"
#include "hid/sensor_link.h"
#include "platform/platform.h"

namespace padlink {

namespace {

// LinkState -1 and DeviceCode 0: the link is closing.
void MarkLinkClosing() {
    ShareStore(lpShare->LinkState, -1);
    ShareStore(lpShare->DeviceCode, 0);
}

}  // namespace

void CPadlinkDlg::OnCancel(int exitCode) {
    MarkLinkClosing();
    ToneOrWait(300, 300);
    // A sensor that still streams has stored its marks again during the tone; the companion
    // must see the link closing all the same.
    MarkLinkClosing();
    ShareStore(lpShare->DriverState, Stopped);
    Shutdown(exitCode);
}

void CPadlinkDlg::Shutdown(int exitCode) {
    Plat().StopSendTimer();
    ShareStore(lpShare->DriverState, Stopped);
    CloseSensor();
    Plat().DebugOut("GlidexHID Exit");
    Plat().ExitProcess(exitCode);
    std::abort();  // the backend's exit does not come back
}

}  // namespace padlink
