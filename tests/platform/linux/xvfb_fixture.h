// A gtest fixture whose suite shares one private Xvfb screen of 1366 × 768 pixels.
#pragma once

#include "support/xvfb_fixture.h"

namespace padlink::test {

class XvfbTest : public XvfbScreenTest<1366, 768> {};

}  // namespace padlink::test
