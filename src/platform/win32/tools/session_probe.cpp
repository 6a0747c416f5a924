// session-probe: plays, in tests on Windows, what the system does to the driver from outside.
//
//   session-probe end-session TITLE       WM_QUERYENDSESSION, then WM_ENDSESSION (TRUE), to the
//                                         window TITLE, as at a logoff; prints the query's answer
//   session-probe suspend TITLE           WM_POWERBROADCAST with PBT_APMSUSPEND, as at a suspend
//   session-probe escape TITLE            Esc pressed in the window TITLE
//   session-probe detached TIMEOUT_MS COMMAND_LINE
//                                         runs COMMAND_LINE with no standard streams and no
//                                         console, as Explorer or the login would; a message box
//                                         it shows is printed as "box: TEXT" and closed; exits
//                                         with the program's exit code (124: it did not end)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND FindTitled(const char* title) {
    for (int i = 0; i < 100; ++i) {
        HWND window = FindWindowA(nullptr, title);
        if (window != nullptr) return window;
        Sleep(100);
    }
    return nullptr;
}

int EndSession(const char* title) {
    HWND window = FindTitled(title);
    if (window == nullptr) {
        std::fprintf(stderr, "session-probe: no window '%s'\n", title);
        return 1;
    }
    DWORD_PTR agreed = 0;
    SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000,
                        &agreed);
    std::printf("query %s\n", agreed != 0 ? "agreed" : "refused");
    std::fflush(stdout);
    // The driver ends the process while it handles this: no answer comes.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000,
                        &ignored);
    return 0;
}

int Suspend(const char* title) {
    HWND window = FindTitled(title);
    if (window == nullptr) return 1;
    PostMessageA(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    return 0;
}

int Escape(const char* title) {
    HWND window = FindTitled(title);
    if (window == nullptr) return 1;
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageA(window, WM_KEYUP, VK_ESCAPE, 0xC0000001);
    return 0;
}

struct BoxSearch {
    DWORD pid;
    HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (pid == search->pid && std::strcmp(cls, "#32770") == 0 && IsWindowVisible(window)) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

int Detached(DWORD timeoutMs, const char* commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &process)) {
        std::fprintf(stderr, "session-probe: cannot start (error %lu)\n", GetLastError());
        return 1;
    }
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
        BoxSearch search{process.dwProcessId, nullptr};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.box != nullptr) {
            char text[1024] = {};
            GetDlgItemTextA(search.box, 0xFFFF, text, sizeof text);
            std::printf("box: %s\n", text);
            std::fflush(stdout);
            PostMessageA(search.box, WM_COMMAND, IDOK, 0);
        }
        if (GetTickCount64() > deadline) {
            TerminateProcess(process.hProcess, 124);
            WaitForSingleObject(process.hProcess, 5000);
            break;
        }
    }
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "end-session") == 0) return EndSession(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "suspend") == 0) return Suspend(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "escape") == 0) return Escape(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "detached") == 0)
        return Detached(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)), argv[3]);
    std::fprintf(stderr,
                 "usage: session-probe end-session|suspend|escape TITLE | detached MS LINE\n");
    return 2;
}
