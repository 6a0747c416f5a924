// The Linux backend on a desktop of two monitors (a wide Xvfb screen split with RandR): the
// sensor's monitor is the one --output names, else the primary one, and its size, its targets
// and pointer input all belong to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "platform/linux/x11_monitors.h"
#include "support/split_screen_test.h"
// After gtest: the X headers' macros clash with it.
#include "support/x11_client.h"

namespace padlink::test {
namespace {

constexpr uint32_t kGreen = 0x32FF00;
constexpr uint32_t kBlack = 0x000000;  // Xvfb's root

// LEFT is the primary monitor; RIGHT, smaller, lies to its right.
const TestMonitor& kLeft = kSplitLeft;
const TestMonitor& kRight = kSplitRight;

// The Linux backend with its debug and plain lines kept for the test.
class ListeningPlatform : public LinuxPlatform {
  public:
    explicit ListeningPlatform(LinuxOptions options) : LinuxPlatform(std::move(options)) {}
    void DebugOut(const char* text) override { lines.push_back(text); }
    void Inform(const char* text) override { lines.push_back(std::string("! ") + text); }
    std::vector<std::string> lines;
};

LinuxOptions Options(const std::string& output, const char* pointer = "none") {
    LinuxOptions options;
    options.output = output;
    options.pointer = pointer;
    options.debugToStderr = false;
    return options;
}

class TwoMonitorsTest : public SplitScreenTest {
  protected:
    void SetUp() override {
        SplitScreenTest::SetUp();
        if (!ScreenReady()) return;
        ASSERT_TRUE(client_.Connected());
    }

    X11Client client_;
};

struct ChoiceCase {
    const char* wanted;
    const TestMonitor* expected;
    bool found;
};

TEST_F(TwoMonitorsTest, MonitorsAreChosenByNameOutputOrPrimacy) {
    for (const ChoiceCase& c :
         {ChoiceCase{"", &kLeft, false}, ChoiceCase{"RIGHT", &kRight, true},
          ChoiceCase{"LEFT", &kLeft, true},
          // The output that LEFT shows.
          ChoiceCase{"screen", &kLeft, true}, ChoiceCase{"HDMI-9", &kLeft, false}}) {
        MonitorChoice choice = ChooseMonitor(client_.Get(), c.wanted);
        EXPECT_EQ(choice.name, c.expected->name) << "asked for '" << c.wanted << "'";
        EXPECT_EQ(choice.rect.x, c.expected->x) << c.wanted;
        EXPECT_EQ(choice.rect.width, c.expected->width) << c.wanted;
        EXPECT_EQ(choice.rect.height, c.expected->height) << c.wanted;
        EXPECT_EQ(choice.wantedFound, c.found) << c.wanted;
        EXPECT_EQ(choice.monitorCount, 2) << c.wanted;
    }
    ScreenRect desktop = DesktopRect(client_.Get());
    EXPECT_EQ(desktop.width, 2304);
    EXPECT_EQ(desktop.height, 1024);
}

struct OutputCase {
    const char* output;
    const TestMonitor* monitor;
};

class MonitorOfOutputTest : public TwoMonitorsTest,
                            public ::testing::WithParamInterface<OutputCase> {};

// The calibration's maths works on the monitor's size, and its targets are drawn on it.
TEST_P(MonitorOfOutputTest, ScreenSizeAndTargetsAreTheMonitors) {
    const TestMonitor& m = *GetParam().monitor;
    ListeningPlatform platform(Options(GetParam().output));
    int width = 0, height = 0;
    platform.ScreenSize(&width, &height);
    EXPECT_EQ(width, m.width);
    EXPECT_EQ(height, m.height);

    platform.DrawCircle(300, 200, TargetColour::Green);
    EXPECT_EQ(client_.Pixel(m.x + 306, m.y + 200), kGreen) << "ring right of the centre";
    EXPECT_EQ(client_.Pixel(m.x + 294, m.y + 200), kGreen) << "ring left of the centre";
    const TestMonitor& other = &m == &kLeft ? kRight : kLeft;
    EXPECT_EQ(client_.Pixel(other.x + 306, other.y + 200), kBlack) << "nothing on the other";
    platform.Repaint();
    EXPECT_EQ(client_.Pixel(m.x + 306, m.y + 200), kBlack);
}

// XTest moves in the desktop's pixels: a touch at a pixel of the monitor lands on that pixel of
// that monitor, whichever monitor it is.
TEST_P(MonitorOfOutputTest, XtestClickLandsOnTheMonitorsPixel) {
    const TestMonitor& m = *GetParam().monitor;
    client_.ShowWindow(m.x + 400, m.y + 220, 80, 60, 0x202020);
    ListeningPlatform platform(Options(GetParam().output, "xtest"));
    platform.PointerMove(437, 251);
    platform.PointerButton(kMouseLeftDown);
    platform.PointerButton(kMouseLeftUp);
    std::vector<PointerEvent> events = client_.Events(3000, ButtonRelease);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, ButtonRelease);
    EXPECT_EQ(events.back().rootX, m.x + 437);
    EXPECT_EQ(events.back().rootY, m.y + 251);
}

INSTANTIATE_TEST_SUITE_P(Outputs, MonitorOfOutputTest,
                         ::testing::Values(OutputCase{"RIGHT", &kRight}, OutputCase{"", &kLeft}),
                         [](const auto& info) {
                             return std::string(info.param.output[0] ? "Named" : "Primary");
                         });

// A monitor that is not there: the primary one, and the person is told.
TEST_F(TwoMonitorsTest, AMissingMonitorFallsBackToThePrimaryWithALine) {
    ListeningPlatform platform(Options("HDMI-9"));
    int width = 0, height = 0;
    platform.ScreenSize(&width, &height);
    EXPECT_EQ(width, kLeft.width);
    EXPECT_EQ(height, kLeft.height);
    std::vector<std::string> expected = {
        "Monitor: the monitor HDMI-9 is not there; the pen points on the primary monitor LEFT "
        "meanwhile",
        "! the monitor HDMI-9 is not there; the pen points on the primary monitor LEFT "
        "meanwhile",
        "Monitor: LEFT 1280x1024+0+0 of a 2304x1024 desktop"};
    EXPECT_EQ(platform.lines, expected);
}

}  // namespace
}  // namespace padlink::test
