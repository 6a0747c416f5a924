// A private X server for a test.
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// Starts Xvfb as a child process, learns its display number through a pipe and ends it on
// destruction. The constructor blocks until the number has come, the pipe closes or the wait runs
// out; in the last two cases display_ can stay empty, which is how Running reports failure.
extern char** environ;

namespace padlink::test {

XvfbServer::XvfbServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // The child must inherit only the write end, whose number it gets as an argument.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // Xvfb picks a free display and writes its number on this descriptor once it is ready.
    std::string fdArg = std::to_string(fds[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> words = {"Xvfb", "-displayfd", fdArg, "-screen", "0",
                                      screen, "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    // The pointers refer into words, which must stay unchanged until the spawn.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end, a dying Xvfb would not produce end of file, and the
    // loop below would wait out its 10 seconds.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return;
    }
    // Kept even if no number arrives, so that the destructor still ends the child.
    pid_ = pid;
    std::string number;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Reaps the child, which would otherwise stay a zombie.
    waitpid(pid_, nullptr, 0);
}

}  // namespace padlink::test
