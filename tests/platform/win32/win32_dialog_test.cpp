// The hidden main dialog: its window after start, the message map's routing to the handlers,
// the send timer from the dialog's own and from another thread, and the About box.
#include "platform/win32/win32_api.h"
// dbt.h builds on windows.h.
#include <dbt.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32_dialog.h"
#include "platform/win32/win32_platform.h"

namespace padlink::test {
namespace {

// Runs the real hidden dialog and checks it from inside its own message loop, because the window
// exists only while RunUiLoop is running. Handlers() stores the address of a Seen as the context,
// and the free functions cast it back to record events, count ticks or run the test's check. A
// check runs from onInit, so it has to lead to EndRun itself, through a tick count or from a
// second thread; otherwise the loop does not return. Expectations on the recorded events and ticks
// come after the loop has ended.
struct Seen {
    void (*check)(void*) = nullptr;  // runs as the dialog's initialisation
    void* checkContext = nullptr;
    Win32Dialog* dialog = nullptr;  // the dialog the run is on
    std::vector<std::string> events;
    std::atomic<int> ticks{0};
    int stopAfterTicks = 0;
};

void OnTimer(void* context) {
    auto* seen = static_cast<Seen*>(context);
    // The count is raised before the comparison, so with stopAfterTicks at 3 the third tick ends
    // the run. The default 0 does not match, since the first tick already compares as 1.
    if (++seen->ticks == seen->stopAfterTicks) seen->dialog->EndRun();
}
void OnDeviceChange(void* context, uint32_t event) {
    // The event code is written in decimal: DBT_DEVICEREMOVECOMPLETE, 0x8004, becomes "device
    // 32772".
    static_cast<Seen*>(context)->events.push_back("device " + std::to_string(event));
}
void OnCancel(void* context) {
    static_cast<Seen*>(context)->events.push_back("cancel");
}
void OnCommand(void* context, int control) {
    static_cast<Seen*>(context)->events.push_back("command " + std::to_string(control));
}

void OnInit(void* context) {
    auto* seen = static_cast<Seen*>(context);
    // The check stays null in the test that starts its timer before the loop and has nothing to do
    // at initialisation.
    if (seen->check != nullptr) seen->check(seen->checkContext);
}

UiHandlers Handlers(Seen* seen) {
    UiHandlers handlers;
    handlers.context = seen;
    handlers.onInit = OnInit;
    handlers.onTimer = OnTimer;
    handlers.onDeviceChange = OnDeviceChange;
    handlers.onCancel = OnCancel;
    handlers.onCommand = OnCommand;
    return handlers;
}

// Runs the dialog with `check` as its initialisation; the run ends right after it.
void RunDialog(Win32Platform& plat, Seen* seen, void (*check)(void*), void* context) {
    seen->check = check;
    seen->checkContext = context;
    // Set before the loop starts, because OnTimer calls EndRun through this pointer.
    seen->dialog = &plat.Dialog();
    plat.RunUiLoop(Handlers(seen));
    // Once the loop has returned, the dialog must no longer hold a window handle.
    EXPECT_EQ(plat.Dialog().Window(), nullptr);
}

// Text beyond 127 characters is cut off. The zeroed buffer makes a window without text give an
// empty string.
std::string WindowText(HWND window) {
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string MenuItemText(HMENU menu, int position) {
    char text[128] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

TEST(Win32DialogTest, WindowIsHiddenOffScreenWithoutTaskBarButton) {
    Win32Platform plat{Win32Options{}};
    Seen seen;
    RunDialog(
        plat, &seen,
        [](void* context) {
            // The check is a plain function pointer, so the lambda can capture nothing and gets
            // the platform through its context.
            Win32Dialog& main = static_cast<Win32Platform*>(context)->Dialog();
            HWND dialog = main.Window();
            ASSERT_NE(dialog, nullptr);
            RECT rect;
            GetWindowRect(dialog, &rect);
            EXPECT_EQ(rect.left, -100);
            EXPECT_EQ(rect.top, -100);
            EXPECT_EQ(rect.right - rect.left, 0);
            EXPECT_EQ(rect.bottom - rect.top, 0);
            LONG_PTR ex = GetWindowLongPtrA(dialog, GWL_EXSTYLE);
            // WS_EX_APPWINDOW would force a task bar button, while WS_EX_TOOLWINDOW keeps the
            // window off the task bar.
            EXPECT_EQ(ex & WS_EX_APPWINDOW, 0);
            EXPECT_NE(ex & WS_EX_TOOLWINDOW, 0);
            EXPECT_FALSE(IsWindowEnabled(dialog));
            EXPECT_EQ(WindowText(dialog), "Kestrel");

            HWND exitButton = GetDlgItem(dialog, IDOK);
            ASSERT_NE(exitButton, nullptr);
            EXPECT_EQ(WindowText(exitButton), "Exit");
            // The style bit is read directly because IsWindowVisible also depends on the parent,
            // which would hide the button's own state.
            EXPECT_NE(GetWindowLongPtrA(exitButton, GWL_STYLE) & WS_VISIBLE, 0);
            for (int control : {1006, 1007, 1008, 1011, 1012, 1013, 1014, 1019, 1021}) {
                HWND item = GetDlgItem(dialog, control);
                ASSERT_NE(item, nullptr) << control;
                LONG_PTR style = GetWindowLongPtrA(item, GWL_STYLE);
                EXPECT_EQ(style & WS_VISIBLE, 0) << control;
                EXPECT_NE(style & WS_DISABLED, 0) << control;
            }

            // FALSE returns the window's current menu; TRUE would reset it to the default one and
            // lose the added About item.
            HMENU menu = GetSystemMenu(dialog, FALSE);
            ASSERT_NE(menu, nullptr);
            int last = GetMenuItemCount(menu) - 1;
            // WM_SYSCOMMAND reserves the low four bits of the command, so an added item needs an
            // ID with those bits clear, as 16 (0x10) has.
            EXPECT_EQ(GetMenuItemID(menu, last), 16u);
            EXPECT_EQ(MenuItemText(menu, last), "&About Padlink...");
            EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(last - 1), MF_BYPOSITION) & MF_SEPARATOR,
                      static_cast<UINT>(MF_SEPARATOR));

            LRESULT big = SendMessageA(dialog, WM_GETICON, ICON_BIG, 0);
            EXPECT_NE(big, 0);
            EXPECT_EQ(SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0), big);
            EXPECT_EQ(SendMessageA(dialog, WM_QUERYDRAGICON, 0, 0), big);
            main.EndRun();
        },
        &plat);
    // Neither creating the window nor ending the run may reach a handler; in particular, EndRun
    // must not show up as a cancel.
    EXPECT_TRUE(seen.events.empty());
}

TEST(Win32DialogTest, MessagesReachTheirHandlers) {
    Win32Platform plat{Win32Options{}};
    Seen seen;
    RunDialog(
        plat, &seen,
        [](void* context) {
            Win32Dialog& main = static_cast<Win32Platform*>(context)->Dialog();
            HWND dialog = main.Window();
            // The control goes in the low word and the notification code in the high word.
            // SendMessageA returns only after the dialog has handled the message, so events are
            // recorded in the order of the calls.
            auto click = [dialog](int control, int code) {
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, code), 0);
            };
            click(IDOK, BN_CLICKED);
            click(1006, BN_CLICKED);
            click(1007, BN_CLICKED);
            click(1011, BN_CLICKED);   // a status control: nothing
            click(1006, BN_SETFOCUS);  // not a click: nothing
            // Cancel has a handler of its own, so this is recorded as "cancel" and not as "command
            // 2".
            click(IDCANCEL, BN_CLICKED);

            DEV_BROADCAST_DEVICEINTERFACE_A hid{};
            hid.dbcc_size = sizeof hid;
            hid.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
            // The same removal event with another device type; it must be dropped, which shows
            // that the type in the header is examined and not just the event code.
            DEV_BROADCAST_HDR volume{};
            volume.dbch_size = sizeof volume;
            volume.dbch_devicetype = DBT_DEVTYP_VOLUME;
            SendMessageA(dialog, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                         reinterpret_cast<LPARAM>(&hid));
            SendMessageA(dialog, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                         reinterpret_cast<LPARAM>(&hid));
            SendMessageA(dialog, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                         reinterpret_cast<LPARAM>(&volume));
            // This event comes with no device header, as lParam is 0, and must leave no entry.
            SendMessageA(dialog, WM_DEVICECHANGE, DBT_QUERYCHANGECONFIG, 0);
            main.EndRun();
        },
        &plat);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"command 1", "command 1006", "command 1007",
                                                     "cancel", "device 32772", "device 32768"}));
}

TEST(Win32DialogTest, SendTimerStartedBeforeTheWindowTicks) {
    Win32Platform plat{Win32Options{}};
    Seen seen;
    seen.stopAfterTicks = 3;
    seen.dialog = &plat.Dialog();
    // There is no window yet, so the request has to be kept until RunUiLoop makes one; otherwise
    // no tick would come to end the run.
    plat.StartSendTimer(15);
    plat.RunUiLoop(Handlers(&seen));
    plat.StopSendTimer();
    // An exact count also shows that no tick was delivered after the third one called EndRun.
    EXPECT_EQ(seen.ticks.load(), 3);
}

TEST(Win32DialogTest, SendTimerStartedFromAnotherThreadTicks) {
    Win32Platform plat{Win32Options{}};
    Seen seen;
    seen.stopAfterTicks = 3;
    RunDialog(
        plat, &seen,
        [](void* context) {
            // By now the window exists, but StartSendTimer is called on a thread other than the
            // one running the dialog's loop. The check returns without EndRun, which comes from
            // the third tick.
            static_cast<Win32Platform*>(context)->StartThread(
                [](void* p) { static_cast<Win32Platform*>(p)->StartSendTimer(15); }, context);
        },
        &plat);
    plat.StopSendTimer();
    EXPECT_EQ(seen.ticks.load(), 3);
}

// Closes the About box once it shows, noting what it showed.
struct AboutWatch {
    Win32Platform* plat = nullptr;
    std::atomic<bool> seen{false};
    // Filled in before the flag is set, so a true flag means that the text is complete.
    std::string text;
};

// Adds one child's text and a separator to the string behind param. Returning TRUE keeps
// EnumChildWindows going; FALSE would stop it at the first child.
BOOL CALLBACK CollectText(HWND child, LPARAM param) {
    *reinterpret_cast<std::string*>(param) += WindowText(child) + "|";
    return TRUE;
}

TEST(Win32DialogTest, AboutItemShowsTheAboutBox) {
    Win32Platform plat{Win32Options{}};
    Seen seen;
    AboutWatch watch;
    watch.plat = &plat;
    RunDialog(
        plat, &seen,
        [](void* context) {
            auto* watch = static_cast<AboutWatch*>(context);
            watch->plat->StartThread(
                [](void* p) {
                    // Up to 1500 rounds with a 10 ms sleep give the box at least 15 seconds to
                    // appear.
                    auto* w = static_cast<AboutWatch*>(p);
                    // The box is found as soon as it exists; its controls follow.
                    for (int i = 0; i < 1500 && !w->seen; ++i) {
                        HWND about = FindWindowA(nullptr, "About Padlink");
                        std::string text;
                        if (about != nullptr)
                            EnumChildWindows(about, CollectText, reinterpret_cast<LPARAM>(&text));
                        // The OK caption shows that the button exists and can be clicked. A box
                        // caught half built fails this test, and the next round collects its text
                        // afresh.
                        if (text.find("OK") != std::string::npos) {
                            w->text = text;
                            w->seen = true;
                            PostMessageA(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        }
                        Sleep(10);
                    }
                    // Reached whether or not the box was found, so a missing box ends as a failed
                    // expectation instead of a loop left running.
                    w->plat->Dialog().EndRun();
                },
                watch);
            // Posted, not sent, so that initialisation returns first and the box is opened from
            // the running loop, while the thread started above looks for it.
            PostMessageA(watch->plat->Dialog().Window(), WM_SYSCOMMAND, 16, 0);
        },
        &watch);
    EXPECT_TRUE(watch.seen.load());
    EXPECT_NE(watch.text.find("Padlink Version 1.0"), std::string::npos) << watch.text;
    EXPECT_NE(watch.text.find("OK"), std::string::npos) << watch.text;
}

}  // namespace
}  // namespace padlink::test
