// A gtest fixture whose suite shares one private Xvfb screen of `Width` x `Height` pixels, with
// $DISPLAY pointing at it; its tests are skipped where Xvfb cannot be started.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/xvfb_server.h"

namespace padlink::test {

template <int Width, int Height>
class XvfbScreenTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = Width;
    static constexpr int kHeight = Height;

    static void SetUpTestSuite() {
        server_ = std::make_unique<XvfbServer>();
        server_->Start(kWidth, kHeight);
    }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        if (!server_->Running()) GTEST_SKIP() << "Xvfb cannot be started";
    }

    static inline std::unique_ptr<XvfbServer> server_;
};

}  // namespace padlink::test
