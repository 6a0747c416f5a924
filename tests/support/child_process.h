// Whole-program tests: start the built programs, watch their output and the shared block.
#pragma once

#ifndef _WIN32

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace padlink::test {

// The build folder that holds the programs (set by ctest; falls back to the test's own folder).
std::string BuildDir();
// A fresh empty folder under /tmp, removed by nobody (tests are short-lived).
std::string MakeTempDir();
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
std::vector<std::string> SplitLines(const std::string& text);

// Polls `condition` every 10 ms until it holds or `timeoutMs` passes; returns whether it held.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs);

class ChildProcess {
  public:
    // Starts `argv` with the current environment plus `env` ("NAME=value"), standard output and
    // standard error going to the given files (empty: inherited), in working folder `cwd`.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& stdoutPath, const std::string& stderrPath,
                 const std::string& cwd = "");
    ~ChildProcess();  // kills the process if it still runs

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Started() const { return pid_ > 0; }
    // Waits up to `timeoutMs` for the end; true with the exit code (or 128 + signal) when ended.
    bool WaitExit(int timeoutMs, int* code);
    bool Running();
    void Signal(int sig);

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int code_ = 0;
};

// The POSIX shared memory name of this user's driver block: "/ScwMapFile" and the user's id.
std::string ShareBlockShmName();
// A copy of this user's shared block as it is now, read without taking its lock (so a test
// never keeps a stale block alive); empty when it does not exist.
std::vector<uint8_t> ReadShareBlockCopy();
int32_t ShareInt(const std::vector<uint8_t>& block, size_t offset);
// Removes this user's block when no process holds it, so that a test starts from nothing.
void RemoveStaleShareBlock();

}  // namespace padlink::test

#endif
