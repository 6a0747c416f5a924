// Test fixture for padlinkctl: a driver's block held by the test, a socket folder, output.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

#include "core/share_block.h"
#include "ctl/ctl_context.h"
#include "platform/linux/linux_platform.h"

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

    std::string sectionName_;
    LinuxPlatform plat_{LinuxOptions{}};
    ShareBlock* block_ = nullptr;
    std::ostringstream out_;
    std::ostringstream err_;
    std::atomic<bool> stop_{false};
    TempFolder runtime_;
    CtlContext ctx_{plat_, out_, err_};
};

}  // namespace padlink::test
