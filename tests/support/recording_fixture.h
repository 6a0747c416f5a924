// A test fixture that installs a fresh recording backend and a zeroed shared block, with the
// driver's state back at its start.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/share_block.h"
#include "platform/recording/recording_platform.h"

namespace padlink::test {

class RecordingTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    RecordingPlatform& plat() { return *plat_; }
    ShareBlock& share() { return *share_; }
    // Recorded events of one kind only, e.g. Only("mouse").
    std::vector<std::string> Only(const std::string& kind);
    // The full path of the file `name` in `dir` as the readers build it, written as the recorded
    // debug lines write it (a backslash doubled, as in Windows paths).
    std::string RecordedPath(const std::string& dir, const std::string& name);

    std::unique_ptr<RecordingPlatform> plat_;
    std::unique_ptr<ShareBlock> share_;
};

}  // namespace padlink::test
