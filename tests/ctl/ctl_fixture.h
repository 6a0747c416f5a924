// Test fixture for padlinkctl: a driver's block held by the test, a socket folder, output.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/share_block.h"
#include "ctl/ctl_context.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/status_file.h"

namespace padlink::test {

// A fresh folder under /tmp, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// A name for a section that no other test process uses.
std::string UniqueSectionName();

// A section held by a child process, as a driver in another process would hold it; Release()
// ends the child, and with it the hold. The section is removed at the end.
class ChildHolder {
  public:
    explicit ChildHolder(const std::string& sectionName);
    ~ChildHolder();
    bool Holding() const { return pid_ > 0; }
    const std::string& Name() const { return name_; }
    void Release();
    // Releases from another thread after `ms`, while the test waits on the section.
    void ReleaseAfter(int ms);

  private:
    std::string name_;
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    std::thread releaser_;
};

// A process that stands in for the running driver: it holds the driver's instance lock at
// `lockPath` and takes the signals that padlinkctl sends it, reporting each to the test.
class DriverStandIn {
  public:
    explicit DriverStandIn(const std::string& lockPath);
    ~DriverStandIn();
    DriverStandIn(const DriverStandIn&) = delete;
    DriverStandIn& operator=(const DriverStandIn&) = delete;

    // Its pid once it holds the lock; -1 when it could not take it.
    pid_t Pid() const { return pid_; }
    // The next signal it took and the value that came with it; false when none came within
    // `limitMs` (a limit for a test that would otherwise hang, not a measure).
    bool NextSignal(int* signal, int* value, int limitMs = 5000);
    // True when it has taken no signal that was sent before this call (and not reported yet):
    // a marker sent now comes out first.
    bool TookNothing();

  private:
    pid_t pid_ = -1;
    int reports_ = -1;
};

class CtlTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The driver's block: created and held by this test process.
    ShareBlock& Block() { return *block_; }
    // A context on the test's section with output captured; `terminal` as given.
    CtlContext& Ctx() { return ctx_; }
    std::string Out() const { return out_.str(); }
    std::string Err() const { return err_.str(); }
    // The pid of the driver that holds the instance lock of the test's runtime folder: a child
    // started on first use (see DriverStandIn).
    pid_t DriverPid();
    DriverStandIn& Driver();
    // Sets these facts (an empty value withdraws one) in the status file of the driver that
    // DriverPid() names, as the driver publishes them one after another.
    void SetFacts(const std::vector<std::pair<std::string, std::string>>& facts);

    std::string sectionName_;
    LinuxPlatform plat_{LinuxOptions{}};
    ShareBlock* block_ = nullptr;
    std::ostringstream out_;
    std::ostringstream err_;
    std::atomic<bool> stop_{false};
    TempFolder runtime_;
    CtlContext ctx_{plat_, out_, err_};
    std::unique_ptr<DriverStandIn> driver_;
    PublishedStatus published_;
};

}  // namespace padlink::test
