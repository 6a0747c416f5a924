// Pointer input (mouse_event) and keep-awake (SetThreadExecutionState) on Windows.
#include "platform/absolute_units.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

// mouse_event takes an absolute move in units of 0..65535 across the screen; a button event's
// position arguments of 1, 1 move nothing, as it carries no motion flag.
void Win32Platform::PointerMove(double x, double y) {
    mouse_event(kMouseMove | kMouseAbsolute, static_cast<DWORD>(AbsoluteUnits(x, screenW_.load())),
                static_cast<DWORD>(AbsoluteUnits(y, screenH_.load())), 0, 0);
}

void Win32Platform::PointerButton(uint32_t button) {
    mouse_event(button, 1, 1, 0, 0);
}

void Win32Platform::KeepAwake() {
    SetThreadExecutionState(ES_SYSTEM_REQUIRED);
}

}  // namespace padlink
