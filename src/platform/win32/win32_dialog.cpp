// The hidden main dialog (template 102) and its message map: the user-interface thread's loop,
// the 15 ms send timer and the device notifications of the HID class.
#include "platform/win32/win32_dialog.h"

#include <dbt.h>

#include <atomic>
#include <cstdio>

#include "platform/win32/win32_hid_api.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_resources.h"

namespace padlink {

namespace {

constexpr UINT_PTR kSendTimerId = 1;
// Private messages: re-arm the send timer from another thread, end the modal run.
constexpr UINT kMsgApplyTimer = WM_APP + 1;
constexpr UINT kMsgEndRun = WM_APP + 2;
// Where the window goes at start: off the screen, with no size.
constexpr int kHiddenPos = -100;

HINSTANCE Module() {
    return GetModuleHandleA(nullptr);
}

bool OnWindowThread(HWND window) {
    return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

// No task-bar button and nothing on the screen: moved off it with no size, and a tool window.
void HideWindow(HWND dialog) {
    MoveWindow(dialog, kHiddenPos, kHiddenPos, 0, 0, TRUE);
    LONG_PTR ex = GetWindowLongPtrA(dialog, GWL_EXSTYLE);
    SetWindowLongPtrA(dialog, GWL_EXSTYLE, (ex & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
}

void AddAboutItem(HWND dialog) {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (menu == nullptr) return;
    char text[128] = {};
    if (LoadStringA(Module(), IDS_ABOUTBOX, text, sizeof text) <= 0 || text[0] == '\0') return;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, text);
}

INT_PTR CALLBACK AboutProc(HWND about, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(about, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

BOOL OnSysCommand(HWND dialog, WPARAM command) {
    if ((command & 0xFFF0) != IDM_ABOUTBOX) return FALSE;  // the default handling
    DialogBoxParamA(Module(), MAKEINTRESOURCEA(IDD_ABOUTBOX), dialog, AboutProc, 0);
    return TRUE;
}

}  // namespace

// SetTimer and KillTimer act only on the thread that owns the window.
void Win32Dialog::ApplyTimer(HWND dialog) {
    uint32_t period = timerPeriod_.load();
    if (period != 0) {
        SetTimer(dialog, kSendTimerId, period, nullptr);
    } else {
        KillTimer(dialog, kSendTimerId);
    }
}

// Arrivals and removals of HID interfaces come to the dialog as WM_DEVICECHANGE.
void Win32Dialog::RegisterHidNotifications(HWND dialog) {
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    HidD_GetHidGuid(&filter.dbcc_classguid);
    notification_ = RegisterDeviceNotificationA(dialog, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

BOOL Win32Dialog::OnInitDialog(HWND dialog) {
    window_ = dialog;
    HideWindow(dialog);
    AddAboutItem(dialog);
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    RegisterHidNotifications(dialog);
    ApplyTimer(dialog);  // a timer started before the window existed
    // The driver's own initialisation, once the window's steps are done.
    if (handlers_.onInit != nullptr) handlers_.onInit(handlers_.context);
    return TRUE;
}

// Minimised, the window shows its icon centred; otherwise the dialog paints as usual.
BOOL Win32Dialog::OnPaint(HWND dialog) {
    if (!IsIconic(dialog)) return FALSE;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    SendMessageA(dialog, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    int iconW = GetSystemMetrics(SM_CXICON);
    int iconH = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(dialog, &client);
    int x = (client.right - client.left - iconW + 1) / 2;
    int y = (client.bottom - client.top - iconH + 1) / 2;
    DrawIcon(dc, x, y, icon_);
    EndPaint(dialog, &paint);
    return TRUE;
}

// Only notifications about device interfaces are passed on; every one flashes the window.
void Win32Dialog::OnDeviceChange(HWND dialog, WPARAM event, LPARAM data) {
    FlashWindow(dialog, TRUE);
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return;
    if (handlers_.onDeviceChange != nullptr)
        handlers_.onDeviceChange(handlers_.context, static_cast<uint32_t>(event));
}

BOOL Win32Dialog::OnCommand(HWND dialog, WPARAM wParam) {
    int control = LOWORD(wParam);
    if (control == IDCANCEL) {
        if (handlers_.onCancel != nullptr) {
            handlers_.onCancel(handlers_.context);
        } else {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    bool handled = control == IDOK || control == IDC_TEST_RUNHOLD || control == IDC_TEST_DOWNLOAD;
    if (HIWORD(wParam) != BN_CLICKED || !handled) return FALSE;
    if (handlers_.onCommand != nullptr) handlers_.onCommand(handlers_.context, control);
    return TRUE;
}

// The dialog object comes with WM_INITDIALOG and stays in the window's user data; messages that
// come before it get the default handling.
INT_PTR CALLBACK Win32Dialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (self == nullptr) return FALSE;
    return self->Handle(dialog, message, wParam, lParam);
}

INT_PTR Win32Dialog::Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_SYSCOMMAND:
            return OnSysCommand(dialog, wParam);
        case WM_PAINT:
            return OnPaint(dialog);
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(icon_);
        case WM_TIMER:
            if (wParam == kSendTimerId && handlers_.onTimer != nullptr)
                handlers_.onTimer(handlers_.context);
            return TRUE;
        case WM_DEVICECHANGE:
            OnDeviceChange(dialog, wParam, lParam);
            return FALSE;  // the default handling gives the result
        case WM_COMMAND:
            return OnCommand(dialog, wParam);
        case kMsgApplyTimer:
            ApplyTimer(dialog);
            return TRUE;
        case kMsgEndRun:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

void Win32Dialog::SetTimerPeriod(uint32_t periodMs) {
    timerPeriod_ = periodMs;
    HWND dialog = window_.load();
    if (dialog == nullptr) return;  // applied when the window is made
    if (OnWindowThread(dialog)) {
        ApplyTimer(dialog);
    } else {
        PostMessageA(dialog, kMsgApplyTimer, 0, 0);
    }
}

void Win32Dialog::EndRun() {
    HWND dialog = window_.load();
    if (dialog != nullptr) PostMessageA(dialog, kMsgEndRun, 0, 0);
}

void Win32Dialog::Run(const UiHandlers& handlers) {
    handlers_ = handlers;
    if (icon_ == nullptr) icon_ = LoadIconA(Module(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    INT_PTR result = DialogBoxParamA(Module(), MAKEINTRESOURCEA(IDD_PADLINK_DIALOG), nullptr, Proc,
                                     reinterpret_cast<LPARAM>(this));
    // Without a desktop to put the window on (Wine with no display) the driver cannot run at
    // all; say so rather than end without a word.
    if (result == -1) {
        std::fprintf(stderr, "padlink: the main dialog could not be created (error %lu)\n",
                     GetLastError());
    }
    if (notification_ != nullptr) UnregisterDeviceNotification(notification_);
    notification_ = nullptr;
    window_ = nullptr;
}

void Win32Platform::StartSendTimer(uint32_t periodMs) {
    dialog_.SetTimerPeriod(periodMs);
}

void Win32Platform::StopSendTimer() {
    dialog_.SetTimerPeriod(0);
}

// The modal run of the main dialog. It does not return while the driver runs: every way out
// ends the process.
void Win32Platform::RunUiLoop(const UiHandlers& handlers) {
    dialog_.Run(handlers);
}

}  // namespace padlink
