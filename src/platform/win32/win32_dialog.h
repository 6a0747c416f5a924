// The hidden main dialog's window on Windows, for the pieces of this backend (and its tests)
// that need it.
#pragma once

#include "platform/win32/win32_api.h"

namespace padlink {

// The main dialog's window while its modal run lasts; null before and after.
HWND DialogWindow();
// Ends the modal run, so that RunUiLoop returns. The driver never leaves this way (every end
// ends the process); tests do. Any thread.
void EndDialogRun();

}  // namespace padlink
