// A test suite on one private Xvfb screen of 2304 × 1024 split into two RandR monitors side by
// side: LEFT (1280 × 1024, the primary) and RIGHT (1024 × 768).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/xrandr_layout.h"
#include "support/xvfb_server.h"

namespace padlink::test {

inline const TestMonitor kSplitLeft{"LEFT", 0, 0, 1280, 1024, true};
inline const TestMonitor kSplitRight{"RIGHT", 1280, 0, 1024, 768, false};

class SplitScreenTest : public ::testing::Test {
  protected:
    static constexpr int kDesktopW = 2304;
    static constexpr int kDesktopH = 1024;

    static void SetUpTestSuite() {
        server_ = std::make_unique<XvfbServer>();
        if (server_->Start(kDesktopW, kDesktopH)) split_ = SetMonitors({kSplitLeft, kSplitRight});
    }
    static void TearDownTestSuite() { server_.reset(); }
    // Skipped where Xvfb cannot be started; a screen that cannot be split is a failure.
    void SetUp() override {
        if (!server_->Running()) GTEST_SKIP() << "Xvfb cannot be started";
        ASSERT_TRUE(split_) << "the screen cannot be split into RandR monitors";
    }
    // For a derived SetUp: whether the suite's screen is ready for the test.
    bool ScreenReady() const { return !IsSkipped() && !HasFatalFailure(); }

    static inline std::unique_ptr<XvfbServer> server_;
    static inline bool split_ = false;
};

}  // namespace padlink::test
