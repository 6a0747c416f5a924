// The hidden main dialog (template 102) and its message map: the user-interface thread's loop,
// the 15 ms send timer and the device notifications of the HID class.
#include "platform/win32/win32_dialog.h"

#include <dbt.h>

#include <atomic>
#include <string>

#include "platform/win32/win32_hid_api.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_requests.h"
#include "platform/win32/win32_resources.h"

namespace padlink {

namespace {

constexpr UINT_PTR kSendTimerId = 1;
// Private messages: re-arm the send timer from another thread, end the modal run, end the driver
// (a console's Ctrl+C or close, from the console's own thread).
constexpr UINT kMsgApplyTimer = WM_APP + 1;
constexpr UINT kMsgEndRun = WM_APP + 2;
constexpr UINT kMsgStop = WM_APP + 3;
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

// The dialog that a console's events end, while its run lasts.
std::atomic<HWND> gConsoleDialog{nullptr};

// Runs on a thread the system starts for the event. Ctrl+C and Ctrl+Break end the driver through
// its orderly end on the user-interface thread. For a closed console, a logoff and a shutdown the
// system ends the process once this returns: it waits for the driver's end (which ends the
// process) for as long as the system gives it.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    HWND dialog = gConsoleDialog.load();
    if (dialog == nullptr) return FALSE;  // the default: the process ends
    PostMessageA(dialog, kMsgStop, event, 0);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    Sleep(INFINITE);
    return TRUE;
}

const char* ConsoleEventLine(WPARAM event) {
    switch (event) {
        case CTRL_C_EVENT:
            return "stopped by Ctrl+C";
        case CTRL_BREAK_EVENT:
            return "stopped by Ctrl+Break";
        case CTRL_CLOSE_EVENT:
            return "stopped: its console was closed";
        default:
            return "stopped: the session ends";
    }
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
    gConsoleDialog = dialog;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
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

// The driver's orderly end, as a cancel of the dialog: Hold, the marks in the block, exit 0.
void Win32Dialog::Stop(const char* why) {
    if (teller_ != nullptr) teller_->Tell(Notice::Info, why);
    if (handlers_.onCancel != nullptr) handlers_.onCancel(handlers_.context);
}

// The session ends (logoff, shutdown, restart): the driver agrees, and ends in order when the
// end is decided, before the system ends the process. A suspend ends it too: the sensor's link
// does not survive it, and the driver is started again with the session.
INT_PTR Win32Dialog::OnSessionMessage(HWND dialog, UINT message, WPARAM wParam) {
    switch (message) {
        case WM_QUERYENDSESSION:
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE) Stop("stopped: the session ends");
            return TRUE;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMSUSPEND) Stop("stopped: the computer suspends");
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        default:
            return FALSE;
    }
}

// padlinkctl's cancel and check (win32_requests.h), as SIGUSR1 and SIGUSR2 are on Linux. A
// check's grid outside a byte each is handed on as it is, so that the check refuses it.
BOOL Win32Dialog::OnRequest(UINT message, WPARAM wParam, LPARAM lParam) {
    static const UINT stopRun = RequestMessage(kStopRunMessageName);
    static const UINT check = RequestMessage(kCheckMessageName);
    if (message == 0) return FALSE;
    if (message == stopRun) {
        if (handlers_.onStopRun != nullptr) handlers_.onStopRun(handlers_.context);
        return TRUE;
    }
    if (message == check) {
        if (handlers_.onCheck != nullptr)
            handlers_.onCheck(handlers_.context, static_cast<int>(wParam),
                              static_cast<int>(lParam));
        return TRUE;
    }
    return FALSE;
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
        case kMsgStop:
            Stop(ConsoleEventLine(wParam));
            return TRUE;
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
        case WM_POWERBROADCAST:
            return OnSessionMessage(dialog, message, wParam);
        default:
            return OnRequest(message, wParam, lParam);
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

bool Win32Dialog::Run(const UiHandlers& handlers) {
    handlers_ = handlers;
    if (icon_ == nullptr) icon_ = LoadIconA(Module(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    INT_PTR result = DialogBoxParamA(Module(), MAKEINTRESOURCEA(IDD_PADLINK_DIALOG), nullptr, Proc,
                                     reinterpret_cast<LPARAM>(this));
    DWORD error = result == -1 ? GetLastError() : 0;
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    gConsoleDialog = nullptr;
    if (notification_ != nullptr) UnregisterDeviceNotification(notification_);
    notification_ = nullptr;
    window_ = nullptr;
    SetLastError(error);
    return result != -1;
}

void Win32Platform::StartSendTimer(uint32_t periodMs) {
    dialog_.SetTimerPeriod(periodMs);
}

void Win32Platform::StopSendTimer() {
    dialog_.SetTimerPeriod(0);
}

// The modal run of the main dialog. It does not return while the driver runs: every way out
// ends the process. Without a desktop to put the window on (Wine with no display) the driver
// cannot run at all: that is said, and the loop returns at once.
void Win32Platform::RunUiLoop(const UiHandlers& handlers) {
    if (dialog_.Run(handlers)) return;
    const std::string text = "the driver's window cannot be made (error " +
                             std::to_string(GetLastError()) +
                             "); the driver needs a desktop to run on";
    Tell(Notice::Error, text.c_str());
}

}  // namespace padlink
