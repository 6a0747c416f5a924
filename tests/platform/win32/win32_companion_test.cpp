// Messages to the companion's calibration window: one that answers gets them in order; one that
// hangs is given up after the bound, so a run never waits on it with the pointer off.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace padlink::test {
namespace {

// A window titled as the companion's on a thread of its own, which either pumps its messages or
// hangs (does not pump) for `hangMs` once the window is made.
struct CalWindowThread {
    DWORD hangMs = 0;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> window{nullptr};
    std::vector<int> seen;  // the wParams of message 3034, on the window's thread

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == 3034) {
            auto* self = reinterpret_cast<CalWindowThread*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
            self->seen.push_back(static_cast<int>(wParam));
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    static DWORD WINAPI Main(LPVOID param) {
        auto* self = static_cast<CalWindowThread*>(param);
        WNDCLASSA cls{};
        cls.lpfnWndProc = Proc;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.lpszClassName = "PadlinkTestCalWindow";
        RegisterClassA(&cls);
        HWND hwnd = CreateWindowA("PadlinkTestCalWindow", "SCWCAL_WINDOW", WS_POPUP, 0, 0, 10, 10,
                                  nullptr, nullptr, cls.hInstance, nullptr);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window = hwnd;
        SetEvent(self->ready);
        if (self->hangMs != 0) Sleep(self->hangMs);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        DestroyWindow(hwnd);
        return 0;
    }

    HANDLE Start() {
        HANDLE thread = CreateThread(nullptr, 0, Main, this, 0, nullptr);
        WaitForSingleObject(ready, 10000);
        return thread;
    }
    void Stop(HANDLE thread) {
        PostMessageA(window.load(), WM_QUIT, 0, 0);
        WaitForSingleObject(thread, 20000);
        CloseHandle(thread);
        CloseHandle(ready);
    }
};

TEST(Win32CompanionTest, AnsweringWindowGetsEveryMessage) {
    CalWindowThread companion;
    HANDLE thread = companion.Start();
    Win32Platform plat{Win32Options{}};
    ASSERT_TRUE(plat.FindCalWindow());
    plat.SendCalMessage(3034, 4, 0);
    plat.SendCalMessage(3034, 100, 200);
    plat.SendCalMessage(3034, 5, 0);
    companion.Stop(thread);
    EXPECT_EQ(companion.seen, (std::vector<int>{4, 100, 5}));
}

TEST(Win32CompanionTest, HungWindowIsGivenUpAfterTheBound) {
    CalWindowThread companion;
    companion.hangMs = 3000;
    HANDLE thread = companion.Start();
    Win32Options options;
    options.calWindowTimeoutMs = 300;
    Win32Platform plat{options};
    ASSERT_TRUE(plat.FindCalWindow());
    ULONGLONG start = GetTickCount64();
    plat.SendCalMessage(3034, 4, 0);
    ULONGLONG first = GetTickCount64() - start;
    // Given up: the next messages of the run do not wait on it again.
    plat.SendCalMessage(3034, 100, 200);
    ULONGLONG both = GetTickCount64() - start;
    EXPECT_GE(first, 250u);
    EXPECT_LT(first, 2500u) << "the send waited for the hung window";
    EXPECT_LT(both - first, 100u);
    companion.Stop(thread);
}

}  // namespace
}  // namespace padlink::test
