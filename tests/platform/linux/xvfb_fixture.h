// A gtest fixture whose suite shares one private Xvfb screen of 1366 × 768 pixels.
#pragma once

#include <cstdint>

#include "support/xvfb_fixture.h"

namespace padlink::test {

class XvfbTest : public XvfbScreenTest<1366, 768> {
  protected:
    // The absolute mouse_event coordinates of a screen pixel, as the pointer modes form them.
    static int32_t AbsX(double x) { return static_cast<int32_t>(x * (65535.0 / kWidth)); }
    static int32_t AbsY(double y) { return static_cast<int32_t>(y * (65535.0 / kHeight)); }
};

}  // namespace padlink::test
