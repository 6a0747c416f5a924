// Clicks on the dialog's controls: "Exit" and the two hidden test controls.
#include "app/padlink_dlg.h"
#include "device/command_channel.h"
#include "platform/platform.h"

namespace padlink {

void CPadlinkDlg::OnCommand(int control) {
    if (control == 1) Shutdown();
    if (control == 1006) OnRunHoldTest();
    if (control == 1007) OnDownloadTest();
}

void CPadlinkDlg::OnRunHoldTest() {
    const uint8_t command = FirstSendByte() == 'r' ? 'p' : 'r';
    ReplaceCommand(&command, 1);
    Plat().DebugOut("Send r/p");
}

void CPadlinkDlg::OnDownloadTest() {
    const uint8_t command = 'd';
    ReplaceCommand(&command, 1);
    Plat().DebugOut("Send d");
}

}  // namespace padlink
