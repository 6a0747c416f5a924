// The application object: one instance per user, then the hidden main dialog.
#pragma once

namespace padlink {

class CPadlinkApp {
  public:
    // Takes the single-instance lock named `appName` and runs the main dialog (TakeInstance,
    // then RunDialog). The dialog's run ends the process itself; should it ever return, so does
    // this, with false.
    bool InitInstance(const char* appName);

    // Takes the single-instance lock named `appName`. A second instance says in one line that
    // this user's driver already runs (with its pid where the platform knows it) and gets false,
    // with no other message, tone or window; it is then to end at once.
    bool TakeInstance(const char* appName);
    // Runs the main dialog of the instance that TakeInstance let through.
    bool RunDialog();
};

}  // namespace padlink
