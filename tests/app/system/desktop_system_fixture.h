// A gtest fixture for the whole-program desktop tests: a private Xvfb screen of the size the
// simulated camera looks at, and the built programs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop_session.h"
#include "support/xvfb_fixture.h"

namespace padlink::test {

class DesktopSystemTest : public XvfbScreenTest<kScreenW, kScreenH> {
  protected:
    void SetUp() override {
        for (const char* program : {"padlink", "padlink-sim"}) {
            if (!std::filesystem::exists(BuildDir() + "/" + program))
                GTEST_SKIP() << program << " is not built";
        }
        XvfbScreenTest::SetUp();
    }
};

}  // namespace padlink::test
