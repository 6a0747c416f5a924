// Debug output, standard output, the message box and the end of the process on Linux.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/linux/linux_platform.h"

namespace padlink {

namespace {
std::mutex gStderrMutex;

void WriteStderrLine(const char* text) {
    std::lock_guard<std::mutex> lock(gStderrMutex);
    std::fputs(text, stderr);
    size_t n = std::strlen(text);
    if (n == 0 || text[n - 1] != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
}
}  // namespace

void LinuxPlatform::DebugOut(const char* text) {
    if (options_.debugToStderr) WriteStderrLine(text);
}

void LinuxPlatform::StdOut(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// A background driver has no one to click a box: the text becomes a warning for the person
// running the driver, and the driver goes on at once. The caption only names the driver.
void LinuxPlatform::MessageBox(const char* caption, const char* text) {
    (void)caption;
    Tell(Notice::Warning, text);
}

// One small function, so that where these lines go can be decided in one place.
void LinuxPlatform::Inform(const char* text) {
    std::string line = std::string("padlink: ") + text;
    WriteStderrLine(line.c_str());
}

void LinuxPlatform::Tell(Notice level, const char* text) {
    (void)level;
    Inform(text);
}

void LinuxPlatform::ExitProcess(int code) {
    WithdrawStatus();
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace padlink
