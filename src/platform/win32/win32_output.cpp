// Debug output, the person's lines, standard output, the message box and the end of the process
// on Windows. The person's lines go to standard error when someone reads it (the console the
// driver attached to, or a file or pipe it was started with), else to the Event Log under the
// source "Padlink"; a failure that ends a driver nobody reads shows one message box as well.
#include "platform/win32/win32_output.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {
// Standard error is one stream for the whole process: one lock keeps every line whole.
std::mutex gTellMutex;

// What a person on a console reads before a line that is not only for information; the same
// words as on Linux.
const char* Label(Notice level) {
    switch (level) {
        case Notice::Error:
            return "error: ";
        case Notice::Warning:
            return "warning: ";
        case Notice::Info:
            break;
    }
    return "";
}

WORD EventType(Notice level) {
    switch (level) {
        case Notice::Error:
            return EVENTLOG_ERROR_TYPE;
        case Notice::Warning:
            return EVENTLOG_WARNING_TYPE;
        case Notice::Info:
            break;
    }
    return EVENTLOG_INFORMATION_TYPE;
}
}  // namespace

bool StandardErrorIsRead() {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    return err != nullptr && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN;
}

// One event of the source "Padlink", whose message file (padlink.exe's message table) shows the
// text as it is. Without the source registered the Event Viewer still shows the text, with a
// note that the source's description is missing.
void ReportToEventLog(Notice level, const char* text) {
    HANDLE source = RegisterEventSourceA(nullptr, kEventSource);
    if (source == nullptr) return;
    const char* strings[1] = {text};
    ReportEventA(source, EventType(level), 0, kEventMessageId, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}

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

void Win32Platform::Tell(Notice level, const char* text) {
    std::lock_guard<std::mutex> lock(gTellMutex);
    if (level != Notice::Info) lastTrouble_ = text;
    if (StandardErrorIsRead()) {
        std::fprintf(stderr, "padlink: %s%s\n", Label(level), text);
        std::fflush(stderr);
        return;
    }
    ReportToEventLog(level, text);
}

// Pending output is flushed, then the system ends every thread at once. The runtime's exit
// would first run the static destructors while the reader and worker threads still use what
// they destroy. A driver that fails with nobody reading its lines shows why in one box first,
// so that a double-click that ends at once does not end without a word.
void Win32Platform::ExitProcess(int code) {
    if (options_.isDriver) WithdrawStatus();
    std::fflush(nullptr);
    if (code != 0 && options_.isDriver && !StandardErrorIsRead()) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(gTellMutex);
            text = lastTrouble_;
        }
        if (text.empty()) text = "the driver ended with exit code " + std::to_string(code);
        ::MessageBoxA(nullptr, text.c_str(), kEventSource, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace padlink
