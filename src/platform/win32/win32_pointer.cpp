// Pointer input (mouse_event) and keep-awake (SetThreadExecutionState) on Windows.
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

void Win32Platform::MouseEvent(uint32_t flags, int32_t dx, int32_t dy, uint32_t data,
                               uintptr_t extra) {
    mouse_event(flags, static_cast<DWORD>(dx), static_cast<DWORD>(dy), data,
                static_cast<ULONG_PTR>(extra));
}

void Win32Platform::KeepAwake() {
    SetThreadExecutionState(ES_SYSTEM_REQUIRED);
}

}  // namespace padlink
