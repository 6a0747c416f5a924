// Starts Xvfb with -displayfd, so that the server itself picks a display number that is free.
#ifndef _WIN32

#include "support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace padlink::test {

namespace {

// Reads the display number Xvfb writes once it accepts connections; -1 on time-out or end.
int ReadDisplayNumber(int fd) {
    std::string text;
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 10000) <= 0) return -1;
        char c = 0;
        if (read(fd, &c, 1) != 1) return -1;
        if (c == '\n') break;
        text += c;
    }
    return text.empty() ? -1 : std::atoi(text.c_str());
}

}  // namespace

bool XvfbServer::Start(const char* geometry) {
    Stop();
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry, "-nolisten",
               "tcp", "-br", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    int number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    pid_ = pid;
    if (number < 0) {
        Stop();
        return false;
    }
    // Formatted and then moved in: GCC 12 at -O3 takes the string's in-place insert or
    // replace here for an overlapping copy (-Wrestrict, a false positive).
    char name[16];
    std::snprintf(name, sizeof name, ":%d", number);
    name_ = std::string(name);
    setenv("DISPLAY", name_.c_str(), 1);
    return true;
}

void XvfbServer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    name_.clear();
}

}  // namespace padlink::test

#endif
