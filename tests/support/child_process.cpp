// Starting and watching the built programs in whole-program tests.
#ifndef _WIN32

#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/share_block.h"
#include "platform/linux/linux_platform.h"

// Launches a program with redirected streams and an adjusted environment, follows it to its end,
// and reads the share block from shared memory. The constructor leaves a process id, or -1 when
// the spawn fails. Running polls without blocking and keeps the exit code, WaitExit repeats that
// through WaitFor, and the destructor kills and reaps a child not yet seen to end. A child can be
// reaped just once, so these methods share one ended flag.
extern char** environ;

namespace padlink::test {

// Without the variable, two components are cut from the running executable's path: /b/tests/foo
// gives /b/tests, then /b.
std::string BuildDir() {
    const char* dir = std::getenv("PADLINK_BUILD_DIR");
    if (dir != nullptr && dir[0] != '\0') return dir;
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminator, so the length comes from its result.
    std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
    std::string testsDir = exe.substr(0, exe.rfind('/'));
    return testsDir.substr(0, testsDir.rfind('/'));
}

std::string MakeTempDir() {
    char pattern[] = "/tmp/padlink-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir != nullptr ? dir : "/tmp";
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& stdoutPath,
                           const std::string& stderrPath, const std::string& cwd) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
    for (const std::string& extra : env) {
        // The name keeps its '=', so "PATH=x" replaces "PATH=..." but leaves "PATHEXT=..." alone.
        std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(envStrings, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
        envStrings.push_back(extra);
    }
    std::vector<char*> args;
    // These pointers borrow from argv and envStrings, so neither may change until the spawn has
    // returned.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!stdoutPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

// On a time-out the child keeps running and *code is left untouched, so the wait can be repeated.
bool ChildProcess::WaitExit(int timeoutMs, int* code) {
    bool ended = WaitFor([this] { return !Running(); }, timeoutMs);
    if (ended && code != nullptr) *code = code_;
    return ended;
}

bool ChildProcess::Running() {
    if (pid_ <= 0 || ended_) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    // Once reaped, the process id may be reused, so it must not be waited on or signalled again.
    ended_ = true;
    // Death by a signal is reported as shells do: SIGKILL, 9, gives 137.
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

void ChildProcess::Signal(int sig) {
    if (pid_ > 0 && !ended_) kill(pid_, sig);
}

std::string ShareBlockShmName() {
    return SectionShmName(kShareBlockName);
}

std::vector<uint8_t> ReadShareBlockCopy() {
    int fd = shm_open(ShareBlockShmName().c_str(), O_RDONLY, 0);
    if (fd < 0) return {};
    std::vector<uint8_t> block(16384, 0);
    // A block shorter than 16384 bytes gives an empty result, not a partly filled copy.
    ssize_t n = pread(fd, block.data(), block.size(), 0);
    close(fd);
    if (n != static_cast<ssize_t>(block.size())) return {};
    return block;
}

int32_t ShareInt(const std::vector<uint8_t>& block, size_t offset) {
    int32_t value = 0;
    // A field beyond the copy reads as 0, just like a stored zero; memcpy allows unaligned
    // offsets.
    if (block.size() >= offset + 4) std::memcpy(&value, block.data() + offset, 4);
    return value;
}

void RemoveStaleShareBlock() {
    int fd = shm_open(ShareBlockShmName().c_str(), O_RDWR, 0);
    if (fd < 0) return;
    // The name is removed only if the lock is free at once; closing the descriptor releases it.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) shm_unlink(ShareBlockShmName().c_str());
    close(fd);
}

}  // namespace padlink::test

#endif
