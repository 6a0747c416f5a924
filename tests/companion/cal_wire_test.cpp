// The calibration window's wire format: a message as three little-endian 32-bit integers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "companion/companion_socket.h"

namespace padlink::test {
namespace {

MATCHER_P3(IsMsg, message, wParam, lParam, "") {
    return arg.message == message && arg.wParam == wParam && arg.lParam == lParam;
}

TEST(CalWireTest, IsThreeLittleEndianInt32) {
    uint8_t wire[kCalWireSize];
    EncodeCalWire({3034, 1824, -2}, wire);
    const uint8_t expected[kCalWireSize] = {0xDA, 0x0B, 0,    0,    0x20, 0x07,
                                            0,    0,    0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(wire, expected, kCalWireSize), 0);
    EXPECT_THAT(DecodeCalWire(expected), IsMsg(3034, 1824, -2));
}

}  // namespace
}  // namespace padlink::test
