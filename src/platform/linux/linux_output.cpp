// Debug output, the person's lines, standard output, the message box and the end of the process
// on Linux.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/linux/linux_platform.h"

namespace padlink {

namespace {
// Standard error is one stream for the whole process, whichever platform writes to it: one lock
// keeps the lines of all of them whole.
std::mutex gStderrMutex;

void WriteStderrLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(gStderrMutex);
    std::fputs(line.c_str(), stderr);
    if (line.empty() || line.back() != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The journal reads a priority from the start of each line: a text of several lines carries it
// on every one of them, so that none of them is taken for a line of another priority.
std::string WithPriority(int priority, const char* text) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "<%d>", priority);
    const std::string whole = text;
    std::string out;
    size_t from = 0;
    while (from < whole.size()) {
        size_t end = whole.find('\n', from);
        end = end == std::string::npos ? whole.size() : end + 1;
        out.append(prefix).append(whole, from, end - from);
        from = end;
    }
    return out.empty() ? prefix : out;
}

// What a person on a terminal reads before a line that is not only for information.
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

constexpr int kDebugPriority = 7;
}  // namespace

bool StderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (stream == nullptr) return false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
    struct stat st {};
    if (fstat(STDERR_FILENO, &st) != 0) return false;
    return st.st_dev == device && st.st_ino == inode;
}

void LinuxPlatform::DebugOut(const char* text) {
    if (!options_.debugToStderr) return;
    WriteStderrLine(options_.journal ? WithPriority(kDebugPriority, text) : std::string(text));
}

void LinuxPlatform::StdOut(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// A background driver has no one to click a box: the text becomes a debug line, and the driver
// goes on at once. The driver's one box says that HW.txt could not be opened, which the settings
// search has already told the person in its own line for the file (none in the folders, a folder
// in its place, or a file that may not be read), with where it looked; a second line for the
// same thing would only repeat it. The caption only names the driver.
void LinuxPlatform::MessageBox(const char* caption, const char* text) {
    (void)caption;
    DebugOut(text);
}

void LinuxPlatform::Inform(const char* text) {
    Tell(Notice::Info, text);
}

// The journal names the program on each line by itself; a terminal needs the name.
void LinuxPlatform::Tell(Notice level, const char* text) {
    if (options_.journal) {
        WriteStderrLine(WithPriority(static_cast<int>(level), text));
        return;
    }
    WriteStderrLine(std::string("padlink: ") + Label(level) + text);
}

void LinuxPlatform::ExitProcess(int code) {
    WithdrawStatus();
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace padlink
