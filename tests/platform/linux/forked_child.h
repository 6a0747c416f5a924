// A forked child running a function: what one process sees of another's section or lock.
// section or lock.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace padlink::test {

class ForkedChild {
  public:
    // Forks; the child runs `body` and ends with its result (never returning into the test).
    explicit ForkedChild(const std::function<int(ForkedChild&)>& body);
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    // In the child: tells the parent it is ready, then blocks until the parent releases it
    // (or ends).
    void ReadyThenWait();

    // In the parent: true once the child said it is ready, false when it ended first.
    bool WaitReady();
    // In the parent: lets the child go on past ReadyThenWait.
    void Release();
    void Kill();
    // In the parent: the child's exit code, or 128 + the signal that ended it.
    int Wait();
    // In the parent: the child's pid.
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    bool waited_ = false;
};

// A section name of this test process that no other process uses; unlinked at the end.
class TestSectionName {
  public:
    TestSectionName();
    ~TestSectionName();
    const char* Name() const { return name_.c_str(); }  // as the backend is given it
    // Where the backend keeps it: the POSIX name that carries the user's id.
    std::string ShmName() const;
    std::string ShmPath() const { return "/dev/shm" + ShmName(); }

  private:
    std::string name_;
};

}  // namespace padlink::test
