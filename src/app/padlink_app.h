// The application object: one instance per user, then the hidden main dialog.
#pragma once

namespace padlink {

class CPadlinkApp {
  public:
    // Takes the single-instance lock named `appName` and runs the main dialog. A second
    // instance returns false at once, without any message, tone or window. The dialog's run
    // ends the process itself; should it ever return, so does this, with false.
    bool InitInstance(const char* appName);
};

}  // namespace padlink
