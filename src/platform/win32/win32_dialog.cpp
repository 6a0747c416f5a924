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

std::atomic<HWND> gDialog{nullptr};
std::atomic<uint32_t> gTimerPeriod{0};  // the send timer's period, 0 while stopped
UiHandlers gHandlers;
HICON gIcon = nullptr;
HDEVNOTIFY gNotification = nullptr;

HINSTANCE Module() {
    return GetModuleHandleA(nullptr);
}

bool OnWindowThread(HWND window) {
    return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

// SetTimer and KillTimer act only on the thread that owns the window.
void ApplyTimer(HWND dialog) {
    uint32_t period = gTimerPeriod.load();
    if (period != 0) {
        SetTimer(dialog, kSendTimerId, period, nullptr);
    } else {
        KillTimer(dialog, kSendTimerId);
    }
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

// Arrivals and removals of HID interfaces come to the dialog as WM_DEVICECHANGE.
void RegisterHidNotifications(HWND dialog) {
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    HidD_GetHidGuid(&filter.dbcc_classguid);
    gNotification = RegisterDeviceNotificationA(dialog, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

BOOL OnInitDialog(HWND dialog) {
    gDialog = dialog;
    HideWindow(dialog);
    AddAboutItem(dialog);
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(gIcon));
    SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(gIcon));
    RegisterHidNotifications(dialog);
    ApplyTimer(dialog);  // a timer started before the window existed
    // The driver's own initialisation, once the window's steps are done.
    if (gHandlers.onInit != nullptr) gHandlers.onInit(gHandlers.context);
    return TRUE;
}

// Minimised, the window shows its icon centred; otherwise the dialog paints as usual.
BOOL OnPaint(HWND dialog) {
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
    DrawIcon(dc, x, y, gIcon);
    EndPaint(dialog, &paint);
    return TRUE;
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

// Only notifications about device interfaces are passed on; every one flashes the window.
void OnDeviceChange(HWND dialog, WPARAM event, LPARAM data) {
    FlashWindow(dialog, TRUE);
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return;
    if (gHandlers.onDeviceChange != nullptr)
        gHandlers.onDeviceChange(gHandlers.context, static_cast<uint32_t>(event));
}

BOOL OnCommand(HWND dialog, WPARAM wParam) {
    int control = LOWORD(wParam);
    if (control == IDCANCEL) {
        if (gHandlers.onCancel != nullptr) {
            gHandlers.onCancel(gHandlers.context);
        } else {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    bool handled = control == IDOK || control == IDC_TEST_RUNHOLD || control == IDC_TEST_DOWNLOAD;
    if (HIWORD(wParam) != BN_CLICKED || !handled) return FALSE;
    if (gHandlers.onCommand != nullptr) gHandlers.onCommand(gHandlers.context, control);
    return TRUE;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_SYSCOMMAND:
            return OnSysCommand(dialog, wParam);
        case WM_PAINT:
            return OnPaint(dialog);
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(gIcon);
        case WM_TIMER:
            if (wParam == kSendTimerId && gHandlers.onTimer != nullptr)
                gHandlers.onTimer(gHandlers.context);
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

void TimerChanged() {
    HWND dialog = gDialog.load();
    if (dialog == nullptr) return;  // applied when the window is made
    if (OnWindowThread(dialog)) {
        ApplyTimer(dialog);
    } else {
        PostMessageA(dialog, kMsgApplyTimer, 0, 0);
    }
}

}  // namespace

HWND DialogWindow() {
    return gDialog.load();
}

void EndDialogRun() {
    HWND dialog = gDialog.load();
    if (dialog != nullptr) PostMessageA(dialog, kMsgEndRun, 0, 0);
}

void Win32Platform::StartSendTimer(uint32_t periodMs) {
    gTimerPeriod = periodMs;
    TimerChanged();
}

void Win32Platform::StopSendTimer() {
    gTimerPeriod = 0;
    TimerChanged();
}

// The modal run of the main dialog. It does not return while the driver runs: every way out
// ends the process.
void Win32Platform::RunUiLoop(const UiHandlers& handlers) {
    gHandlers = handlers;
    if (gIcon == nullptr) gIcon = LoadIconA(Module(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    INT_PTR result =
        DialogBoxParamA(Module(), MAKEINTRESOURCEA(IDD_PADLINK_DIALOG), nullptr, DialogProc, 0);
    // Without a desktop to put the window on (Wine with no display) the driver cannot run at
    // all; say so rather than end without a word.
    if (result == -1) {
        std::fprintf(stderr, "padlink: the main dialog could not be created (error %lu)\n",
                     GetLastError());
    }
    if (gNotification != nullptr) UnregisterDeviceNotification(gNotification);
    gNotification = nullptr;
    gDialog = nullptr;
}

}  // namespace padlink
