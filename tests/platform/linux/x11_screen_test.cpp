// Screen size and target circles on a private Xvfb, seen through screenshots of the root window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/drm_screen.h"
#include "platform/linux/linux_platform.h"
#include "support/x11_client.h"
#include "xvfb_fixture.h"

namespace padlink::test {
namespace {

// Screenshots are compared for exact equality as 0xRRGGBB values, so this green is red 0x32, green
// 0xFF and blue 0. A blended shade at a probed point would fail the tests.
constexpr uint32_t kGreen = 0x32FF00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kBlue = 0x0000FF;

// The Linux backend with its debug lines kept for the test.
class ListeningPlatform : public LinuxPlatform {
  public:
    // Options() is static because its result is needed before the base class exists. While the
    // base constructor runs, DebugOut still resolves to the base's own version, so `lines` holds
    // only what is reported after construction.
    ListeningPlatform() : LinuxPlatform(Options()) {}
    void DebugOut(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;

  private:
    static LinuxOptions Options() {
        LinuxOptions options;
        options.pointer = "none";
        options.debugToStderr = false;
        return options;
    }
};

class X11ScreenTest : public XvfbTest {
  protected:
    void SetUp() override {
        XvfbTest::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the code
        // below would go on without a usable display.
        if (IsSkipped()) return;
        ASSERT_TRUE(client_.Connected());
        // A window of another program covers the place of the targets.
        client_.ShowWindow(100, 100, 400, 300, kBlue);
    }
    X11Client client_;
    ListeningPlatform platform_;
};

TEST_F(X11ScreenTest, ScreenSizeIsTheXScreensSize) {
    int width = 0, height = 0;
    platform_.ScreenSize(&width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    // The fixed fallback size leaves a debug line, so an empty list rules that fallback out.
    EXPECT_TRUE(platform_.lines.empty());
}

TEST_F(X11ScreenTest, GreenCircleShowsAboveOtherWindowsUntilTheRepaint) {
    platform_.DrawCircle(300, 200, TargetColour::Green);
    EXPECT_EQ(client_.Pixel(300, 200), kWhite) << "the disc is filled white";
    // The axis points lie 6 pixels from the centre and the diagonal ones the root of 32, about
    // 5.7, so all of them fall within the ring.
    for (auto [dx, dy] : {std::pair{6, 0}, {-6, 0}, {0, 6}, {0, -6}, {4, 4}, {-4, -4}})
        EXPECT_EQ(client_.Pixel(300 + dx, 200 + dy), kGreen) << dx << "," << dy;
    EXPECT_EQ(client_.Pixel(300 + 10, 200), kBlue) << "the ring ends near 6 + 2.5 pixels";
    // This point is about 11.3 pixels from the centre, outside the ring but inside the square
    // around it. An unshaped window would cover the blue here.
    EXPECT_EQ(client_.Pixel(300 + 8, 200 + 8), kBlue) << "the window is shaped to the circle";

    platform_.Repaint();
    // The square reaches past the ring on all sides, so a leftover edge shows too. ASSERT stops at
    // the first wrong pixel instead of reporting up to 441 of them.
    for (int dy = -10; dy <= 10; ++dy)
        for (int dx = -10; dx <= 10; ++dx)
            ASSERT_EQ(client_.Pixel(300 + dx, 200 + dy), kBlue) << dx << "," << dy;
}

TEST_F(X11ScreenTest, BlackCircleOverTheGreenOneMarksACapturedTarget) {
    platform_.DrawCircle(300, 200, TargetColour::Green);
    // This target lies outside the blue window, which starts at 100, 100 and is 400 by 300, so its
    // place goes back to black after the repaint, not to blue.
    platform_.DrawCircle(600, 500, TargetColour::Green);
    platform_.DrawCircle(300, 200, TargetColour::Black);
    EXPECT_EQ(client_.Pixel(306, 200), kBlack);
    EXPECT_EQ(client_.Pixel(300, 200), kWhite);
    EXPECT_EQ(client_.Pixel(606, 500), kGreen);

    platform_.Repaint();
    EXPECT_EQ(client_.Pixel(306, 200), kBlue);
    EXPECT_EQ(client_.Pixel(300, 200), kBlue);
    EXPECT_EQ(client_.Pixel(606, 500), kBlack) << "the root window shows again";
}

// Without any display: the kernel's display driver when it shows a screen, else a fixed size
// and a line that says so; nothing is drawn and nothing fails.
TEST(ScreenWithoutDisplay, FallsBackToDrmOrAFixedSize) {
    const char* saved = std::getenv("DISPLAY");
    // The value is copied because the pointer from getenv may no longer be valid once the
    // environment changes.
    std::string display = saved != nullptr ? saved : "";
    // The variable is removed before the platform is built, so neither its constructor nor the
    // later calls can find a display through it.
    unsetenv("DISPLAY");
    ListeningPlatform platform;
    int width = 0, height = 0;
    platform.ScreenSize(&width, &height);
    platform.DrawCircle(10, 10, TargetColour::Green);
    platform.Repaint();
    int drmWidth = 0, drmHeight = 0;
    // The right answer depends on the machine, so the test asks the display driver itself and
    // picks the matching expectation.
    if (DrmScreenSize(&drmWidth, &drmHeight)) {
        EXPECT_EQ(width, drmWidth);
        EXPECT_EQ(height, drmHeight);
    } else {
        EXPECT_EQ(width, 1920);
        EXPECT_EQ(height, 1080);
        // Exactly one line also shows that the circle and the repaint added none of their own.
        ASSERT_EQ(platform.lines.size(), 1u);
        EXPECT_NE(platform.lines[0].find("1920 x 1080"), std::string::npos);
    }
    if (saved != nullptr) setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
}  // namespace padlink::test
