// Debug output, standard output, the message box and the end of the process on Windows.
#include <cstdio>

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

void Win32Platform::DebugOut(const char* text) {
    OutputDebugStringA(text);
}

void Win32Platform::StdOut(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void Win32Platform::MessageBox(const char* caption, const char* text) {
    ::MessageBoxA(nullptr, text, caption, MB_OK);
}

// Pending output is flushed, then the system ends every thread at once. The runtime's exit
// would first run the static destructors while the reader and worker threads still use what
// they destroy.
void Win32Platform::ExitProcess(int code) {
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace padlink
