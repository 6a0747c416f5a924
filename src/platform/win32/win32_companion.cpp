// The companion's calibration window "SCWCAL_WINDOW": found by its title, sent messages to.
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {
constexpr const char* kCalWindowName = "SCWCAL_WINDOW";
}  // namespace

bool Win32Platform::FindCalWindow() {
    calWindow_ = FindWindowA(nullptr, kCalWindowName);
    return calWindow_.load() != nullptr;
}

// Synchronous: returns once the companion has handled the message.
void Win32Platform::SendCalMessage(int message, int wParam, int lParam) {
    HWND window = calWindow_.load();
    if (window == nullptr) return;
    SendMessageA(window, static_cast<UINT>(message), static_cast<WPARAM>(wParam),
                 static_cast<LPARAM>(lParam));
}

}  // namespace padlink
