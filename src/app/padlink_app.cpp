// The application object and the run of the hidden main dialog on the user-interface thread.
#include "app/padlink_app.h"

#include "app/padlink_dlg.h"
#include "calibration/run_control.h"
#include "platform/platform.h"

namespace padlink {

namespace {

CPadlinkDlg& MainDialog() {
    static CPadlinkDlg dialog;
    return dialog;
}

void OnInit(void* context) {
    static_cast<CPadlinkDlg*>(context)->OnInitDialog();
}
void OnTimer(void* context) {
    static_cast<CPadlinkDlg*>(context)->SendTick();
}
void OnDeviceChange(void* context, uint32_t event) {
    static_cast<CPadlinkDlg*>(context)->OnDeviceChange(event);
}
void OnCancel(void* context) {
    static_cast<CPadlinkDlg*>(context)->OnCancel();
}
void OnCommand(void* context, int control) {
    static_cast<CPadlinkDlg*>(context)->OnCommand(control);
}
void OnStopRun(void* /*context*/) {
    AskRunToStop();
}
void OnCheck(void* /*context*/, int columns, int rows) {
    AskForCheck(columns, rows);
}

}  // namespace

bool CPadlinkApp::InitInstance(const char* appName) {
    if (!Plat().AcquireInstanceLock(appName)) return false;
    UiHandlers handlers;
    handlers.context = &MainDialog();
    handlers.onInit = OnInit;
    handlers.onTimer = OnTimer;
    handlers.onDeviceChange = OnDeviceChange;
    handlers.onCancel = OnCancel;
    handlers.onCommand = OnCommand;
    handlers.onStopRun = OnStopRun;
    handlers.onCheck = OnCheck;
    Plat().RunUiLoop(handlers);
    return false;
}

}  // namespace padlink
