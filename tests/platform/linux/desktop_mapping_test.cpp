// Absolute coordinates of the sensor's monitor, mapped onto desktops of several monitors: every
// pixel of the monitor comes back as the compositor reads the desktop's axis.
#include "platform/linux/desktop_mapping.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace padlink::test {
namespace {

// The pixel a compositor takes an absolute axis value for, as libinput scales it.
int CompositorPixel(int32_t axis, int desktopExtent) {
    return static_cast<int>(static_cast<int64_t>(axis) * desktopExtent / 65536);
}

struct Span {
    int offset, extent, desktop;
};

class MonitorOnDesktopTest : public ::testing::TestWithParam<Span> {};

// As the pointer modes form them: pixel × 65535 / extent, truncated.
TEST_P(MonitorOnDesktopTest, EveryMonitorPixelLandsOnItsDesktopPixel) {
    const Span s = GetParam();
    for (int pixel = 0; pixel < s.extent; ++pixel) {
        auto value = static_cast<int32_t>(pixel * (65535.0 / s.extent));
        ASSERT_EQ(MonitorToDesktopPixel(value, s.offset, s.extent), s.offset + pixel);
        int32_t axis = MonitorToDesktopAxis(value, s.offset, s.extent, s.desktop);
        ASSERT_GE(axis, 0);
        ASSERT_LE(axis, 65535);
        ASSERT_EQ(CompositorPixel(axis, s.desktop), s.offset + pixel) << "pixel " << pixel;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MonitorOnDesktopTest,
                         ::testing::Values(Span{0, 1366, 1366},       // one monitor
                                           Span{0, 1280, 2304},       // left of two
                                           Span{1280, 1024, 2304},    // right of two
                                           Span{1080, 768, 1848},     // below, y of a column
                                           Span{3840, 3840, 7680},    // right of two 4K
                                           Span{2560, 1920, 6400}));  // middle of three

// Points in the margin outside the monitor stay on the monitor, never on its neighbour.
TEST(MonitorOnDesktop, ValuesOutsideTheMonitorStayOnItsEdges) {
    EXPECT_EQ(MonitorToDesktopPixel(-480, 1280, 1024), 1280);
    EXPECT_EQ(MonitorToDesktopPixel(70000, 1280, 1024), 1280 + 1023);
    EXPECT_EQ(CompositorPixel(MonitorToDesktopAxis(INT32_MIN, 1280, 1024, 2304), 2304), 1280);
    EXPECT_EQ(CompositorPixel(MonitorToDesktopAxis(INT32_MAX, 0, 1280, 2304), 2304), 1279);
}

// Without a desktop (no X display) the value goes on as the pointer modes formed it.
TEST(MonitorOnDesktop, WithoutADesktopTheValueIsKept) {
    EXPECT_EQ(MonitorToDesktopAxis(12345, 0, 0, 0), 12345);
    EXPECT_EQ(MonitorToDesktopAxis(12345, 0, 1024, 0), 12345);
}

}  // namespace
}  // namespace padlink::test
