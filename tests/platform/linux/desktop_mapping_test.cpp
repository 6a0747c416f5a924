// Points of the sensor's monitor, mapped onto desktops of several monitors: every pixel of the
// monitor comes back as the compositor reads the desktop's axis.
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

TEST_P(MonitorOnDesktopTest, EveryMonitorPixelLandsOnItsDesktopPixel) {
    const Span s = GetParam();
    for (int pixel = 0; pixel < s.extent; ++pixel) {
        const double value = pixel + 0.25;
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
    EXPECT_EQ(MonitorToDesktopPixel(-7.5, 1280, 1024), 1280);
    EXPECT_EQ(MonitorToDesktopPixel(1093.5, 1280, 1024), 1280 + 1023);
    EXPECT_EQ(CompositorPixel(MonitorToDesktopAxis(-1e12, 1280, 1024, 2304), 2304), 1280);
    EXPECT_EQ(CompositorPixel(MonitorToDesktopAxis(1e12, 0, 1280, 2304), 2304), 1279);
}

// With no size known there is nowhere to land: the axis's first value.
TEST(MonitorOnDesktop, WithoutASizeTheAxisIsZero) {
    EXPECT_EQ(MonitorToDesktopAxis(345, 0, 0, 0), 0);
    EXPECT_EQ(MonitorToDesktopAxis(345, 0, 1024, 0), 0);
}

}  // namespace
}  // namespace padlink::test
