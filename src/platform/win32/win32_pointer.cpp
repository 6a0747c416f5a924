// Pointer input (SendInput) and keep-awake (SetThreadExecutionState) on Windows.
#include "platform/absolute_units.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {
void SendMouse(DWORD flags, LONG dx, LONG dy) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}
}  // namespace

// An absolute move in units of 0..65535 across the whole virtual desktop, from the pixel on the
// sensor's monitor; with one monitor the desktop is that monitor, and the units are those over
// the screen.
void Win32Platform::PointerMove(double x, double y) {
    const int deskX = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int deskY = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int deskW = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int deskH = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (deskW <= 0 || deskH <= 0) deskW = screenW_.load(), deskH = screenH_.load();
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK,
              AbsoluteUnits(x + screenX_.load() - deskX, deskW),
              AbsoluteUnits(y + screenY_.load() - deskY, deskH));
}

// A button event carries no motion flag: it moves nothing.
void Win32Platform::PointerButton(uint32_t button) {
    SendMouse(button, 0, 0);
}

void Win32Platform::KeepAwake() {
    SetThreadExecutionState(ES_SYSTEM_REQUIRED);
}

}  // namespace padlink
