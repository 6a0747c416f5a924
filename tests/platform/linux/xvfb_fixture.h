// A gtest fixture whose suite shares one private Xvfb screen of 1366 × 768 pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/xvfb_server.h"

namespace padlink::test {

class XvfbTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 1366;
    static constexpr int kHeight = 768;

    static void SetUpTestSuite() {
        server_ = std::make_unique<XvfbServer>();
        server_->Start("1366x768x24");
    }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        if (!server_->Running()) GTEST_SKIP() << "Xvfb cannot be started";
    }

    // The absolute mouse_event coordinates of a screen pixel, as the pointer modes form them.
    static int32_t AbsX(double x) { return static_cast<int32_t>(x * (65535.0 / kWidth)); }
    static int32_t AbsY(double y) { return static_cast<int32_t>(y * (65535.0 / kHeight)); }

    static inline std::unique_ptr<XvfbServer> server_;
};

}  // namespace padlink::test
