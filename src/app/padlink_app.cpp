// The application object and the run of the hidden main dialog on the user-interface thread.
#include "app/padlink_app.h"

#include <string>

#include "app/padlink_dlg.h"
#include "calibration/run_control.h"
#include "platform/platform.h"

namespace padlink {

namespace {

// Runs one dialog per process behind a per-user instance lock. The platform's loop calls back
// through plain functions, which turn the context pointer into the dialog again and forward the
// event. The dialog is built on first use, when the handlers are filled in, so an instance refused
// the lock never constructs it.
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
// Stop and check requests bypass the dialog and go to the run control, so the context is unused.
void OnStopRun(void* /*context*/) {
    AskRunToStop();
}
void OnCheck(void* /*context*/, int columns, int rows) {
    AskForCheck(columns, rows);
}

// The second instance's one line: the first goes on, this one ends.
void SaySecondInstance(long holder) {
    // A holder of 4321 adds " (pid 4321)"; zero or a negative value leaves the parenthesis out.
    const std::string text = "this user's driver already runs" +
                             (holder > 0 ? " (pid " + std::to_string(holder) + ")" : "") +
                             "; this one ends";
    Plat().Tell(Notice::Info, text.c_str());
}

}  // namespace

bool CPadlinkApp::InitInstance(const char* appName) {
    // False comes back on both paths, so the result doesn't tell a refused instance from a dialog
    // that returned.
    if (!TakeInstance(appName)) return false;
    return RunDialog();
}

bool CPadlinkApp::TakeInstance(const char* appName) {
    if (Plat().AcquireInstanceLock(appName)) return true;
    SaySecondInstance(Plat().InstanceHolder(appName));
    return false;
}

bool CPadlinkApp::RunDialog() {
    UiHandlers handlers;
    // Must be a CPadlinkDlg pointer, because the handlers cast it back unchecked.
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
