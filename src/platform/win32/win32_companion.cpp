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

// Synchronous: returns once the companion has handled the message, or after the bound. A
// companion that does not answer in time (hung, or stopped in a debugger) is given up: the run
// goes on without its window rather than wait with the pointer off, and the next run looks for
// the window again.
void Win32Platform::SendCalMessage(int message, int wParam, int lParam) {
    HWND window = calWindow_.load();
    if (window == nullptr) return;
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(window, static_cast<UINT>(message), static_cast<WPARAM>(wParam),
                            static_cast<LPARAM>(lParam), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                            options_.calWindowTimeoutMs, &result) != 0) {
        return;
    }
    if (!calWindow_.compare_exchange_strong(window, nullptr)) return;  // given up already
    if (IsWindow(window)) {
        Tell(Notice::Warning,
             "the calibration window SCWCAL_WINDOW does not answer; the calibration goes on "
             "without it");
    }
}

}  // namespace padlink
