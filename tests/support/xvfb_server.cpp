// Starts Xvfb with -displayfd, so that the server itself picks a display number that is free.
#ifndef _WIN32

#include "support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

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

// Starts Xvfb quiet, writing its display number on `displayFd`; its pid, or -1. A spawn rather
// than a fork: the tests that start a server may already run threads.
pid_t SpawnXvfb(int width, int height, int displayFd) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> words = {
        "Xvfb", "-displayfd", std::to_string(displayFd), "-screen", "0", screen, "-nolisten", "tcp",
        "-br",  "-noreset"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

}  // namespace

bool XvfbServer::Start(int width, int height) {
    Stop();
    int fds[2];
    if (pipe(fds) != 0) return false;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const pid_t pid = SpawnXvfb(width, height, fds[1]);
    close(fds[1]);
    const int number = pid > 0 ? ReadDisplayNumber(fds[0]) : -1;
    close(fds[0]);
    if (pid <= 0) return false;
    pid_ = pid;
    if (number < 0) {
        Stop();
        return false;
    }
    // Formatted and then moved in: GCC 12 at -O3 takes the string's in-place insert or
    // replace here for an overlapping copy (-Wrestrict, a false positive).
    char name[16];
    std::snprintf(name, sizeof name, ":%d", number);
    display_ = std::string(name);
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

void XvfbServer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    display_.clear();
}

}  // namespace padlink::test

#endif
