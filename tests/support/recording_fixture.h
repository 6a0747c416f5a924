// A test fixture that installs a fresh recording backend and a zeroed shared block.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/share_block.h"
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

    std::unique_ptr<RecordingPlatform> plat_;
    std::unique_ptr<ShareBlock> share_;
};

}  // namespace padlink::test
