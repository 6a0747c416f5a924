// The hidden main dialog on Windows: its modal run, the 15 ms send timer and the device
// notifications of the HID class. The Windows platform owns one; the pieces of this backend (and
// its tests) that need the window reach it through the platform.
#pragma once

// First, so that the seam below is read without windows.h's macros, whatever came before.
#include "platform/win32/win32_api.h"
// Then the rest.
#include <atomic>
#include <cstdint>

#include "platform/platform.h"

namespace padlink {

class Win32Dialog {
  public:
    // The modal run of the main dialog with `handlers`; returns when the run ends, false when
    // the dialog could not be made (GetLastError says why).
    bool Run(const UiHandlers& handlers);
    // The send timer's period, 0 to stop it. Any thread; a timer set before the window exists
    // starts with it.
    void SetTimerPeriod(uint32_t periodMs);
    // The main dialog's window while its modal run lasts; null before and after.
    HWND Window() const { return window_.load(); }
    // Ends the modal run, so that Run returns. The driver never leaves this way (every end ends
    // the process); tests do. Any thread.
    void EndRun();
    // Where the dialog's own lines go (why the driver was stopped).
    void SetTeller(Platform* teller) { teller_ = teller; }

  private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog(HWND dialog);
    BOOL OnPaint(HWND dialog);
    void OnDeviceChange(HWND dialog, WPARAM event, LPARAM data);
    BOOL OnCommand(HWND dialog, WPARAM wParam);
    INT_PTR OnSessionMessage(HWND dialog, UINT message, WPARAM wParam);
    BOOL OnRequest(UINT message, WPARAM wParam, LPARAM lParam);
    void Stop(const char* why);
    void RegisterHidNotifications(HWND dialog);
    void ApplyTimer(HWND dialog);

    std::atomic<HWND> window_{nullptr};
    std::atomic<uint32_t> timerPeriod_{0};  // the send timer's period, 0 while stopped
    UiHandlers handlers_;
    Platform* teller_ = nullptr;
    HICON icon_ = nullptr;
    HDEVNOTIFY notification_ = nullptr;
};

}  // namespace padlink
