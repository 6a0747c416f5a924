// padlink.exe is a program of the GUI subsystem: started from Explorer, at login or from a
// shortcut it opens no console window, which closing would kill. Started from a console, it
// writes to that console, as a console program would: before main runs, it attaches to the
// parent's console when it was given no standard streams of its own (a file or pipe it was
// started with stays as it is).
#include <cstdio>

#include "platform/win32/win32_api.h"

namespace padlink {

namespace {

bool Usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The console's output for one standard stream, both as the system's handle and as the C
// runtime's stream.
void UseConsoleFor(DWORD which, std::FILE* stream) {
    if (Usable(GetStdHandle(which))) return;
    HANDLE out =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
    SetStdHandle(which, out);
    if (std::freopen("CONOUT$", "w", stream) != nullptr) setvbuf(stream, nullptr, _IONBF, 0);
}

struct ParentConsole {
    ParentConsole() {
        if (Usable(GetStdHandle(STD_OUTPUT_HANDLE)) && Usable(GetStdHandle(STD_ERROR_HANDLE)))
            return;
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        UseConsoleFor(STD_OUTPUT_HANDLE, stdout);
        UseConsoleFor(STD_ERROR_HANDLE, stderr);
    }
};

const ParentConsole gParentConsole;

}  // namespace

}  // namespace padlink
