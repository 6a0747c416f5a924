// What padlinkctl asks of the running driver beyond the shared block, on Windows: registered
// window messages posted to the driver's hidden main dialog. They map to the same requests as
// SIGUSR1 and SIGUSR2 on Linux: the cancel of a calibration run (or check), and a check with
// the grid of cells in the message (wParam columns, lParam rows; 0 x 0 the calibration's own).
#pragma once

#include "platform/win32/win32_api.h"

namespace padlink {

inline constexpr const char* kStopRunMessageName = "Padlink.StopRun";
inline constexpr const char* kCheckMessageName = "Padlink.Check";

// The caption of the driver's main dialog, by which padlinkctl finds it among the windows of the
// process that its status file names.
inline constexpr const char* kDriverDialogCaption = "Kestrel";

// The driver's main dialog: a top-level dialog of the caption above, owned by process `pid`
// (0: by any process); null when there is none.
HWND FindDriverDialog(long pid);

// The registered message of `name`; 0 when it cannot be registered.
inline UINT RequestMessage(const char* name) {
    return RegisterWindowMessageA(name);
}

}  // namespace padlink
