// A gtest fixture for the whole-program desktop tests: a private Xvfb screen of the size the
// simulated camera looks at, and the built programs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "desktop_session.h"
#include "support/xvfb_server.h"

namespace padlink::test {

class DesktopSystemTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<XvfbServer>();
        server_->Start((std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24").c_str());
    }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        for (const char* program : {"padlink", "padlink-sim"}) {
            if (!std::filesystem::exists(BuildDir() + "/" + program))
                GTEST_SKIP() << program << " is not built";
        }
        if (!server_->Running()) GTEST_SKIP() << "Xvfb cannot be started";
    }

    static inline std::unique_ptr<XvfbServer> server_;
};

}  // namespace padlink::test
