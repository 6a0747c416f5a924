// The dialog's own ways out: the platform's cancel and the "Exit" control. Both end through the
// driver's one end; the dialog registers it for itself when it is made.
#include "app/driver_end.h"
#include "app/padlink_dlg.h"

namespace padlink {

CPadlinkDlg::CPadlinkDlg() {
    UseDriverEnd(this);
}

CPadlinkDlg::~CPadlinkDlg() {
    ForgetDriverEnd(this);
}

void CPadlinkDlg::OnCancel() {
    EndDriver(EndReason::Stopped);
}

void CPadlinkDlg::Shutdown() {
    EndDriver(EndReason::ExitControl);
}

}  // namespace padlink
