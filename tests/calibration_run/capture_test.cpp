// Taking one calibration point from a reply stream written by the test: a clear view first, then
// three valid positions in a row.
#include <gtest/gtest.h>

#include <vector>

#include "calibration/calibration_run.h"
#include "device/command_channel.h"
#include "points/current_point.h"
#include "points/point_payload.h"
#include "support/driver_fixture.h"

namespace padlink::test {
namespace {

class CaptureTest : public DriverTest {
  protected:
    // A position frame: the marker, then the payload of one light at (u, v).
    void Seen(double u, double v) {
        const auto ua = static_cast<uint16_t>(u * 32);
        const auto va = static_cast<uint16_t>(v * 16);
        PointPayload payload = EncodePointPayload(ua, va, ua, va, 200, 200);
        stream_.push_back(0xFE);
        stream_.insert(stream_.end(), payload.bytes, payload.bytes + kPointPayloadBytes);
    }
    void NoLight() { stream_.push_back(0xFF); }
    // The stream as the dispatch appends it, at most six bytes per report.
    void Deliver() {
        for (size_t at = 0; at < stream_.size(); at += 6) {
            const int n = static_cast<int>(std::min<size_t>(6, stream_.size() - at));
            AppendReply(stream_.data() + at, n);
        }
        stream_.clear();
    }
    struct Point {
        double u, v;
    };
    Point Capture() {
        Deliver();
        Point p{};
        CapturePoint(&p.u, &p.v);
        return p;
    }

    std::vector<uint8_t> stream_;
};

TEST_F(CaptureTest, AMissStartsTheCountAgainAndTheLastThreeHitsAreAveraged) {
    NoLight();
    Seen(300, 200);
    Seen(310, 210);
    NoLight();  // the miss
    Seen(100, 50);
    Seen(103, 56);
    Seen(106, 62);
    Seen(900, 900);  // never read
    Point p = Capture();
    EXPECT_DOUBLE_EQ(p.u, 103.0);
    EXPECT_DOUBLE_EQ(p.v, 56.0);
    EXPECT_EQ(Buff_Count.load(), 11);
}

TEST_F(CaptureTest, APenAlreadyInViewIsIgnoredUntilTheViewIsClear) {
    // Still on the previous target: three and more valid positions, then the lift.
    for (int i = 0; i < 4; ++i) Seen(500, 400);
    NoLight();
    Seen(120, 80);
    Seen(120, 80);
    Seen(120, 80);
    Point p = Capture();
    EXPECT_DOUBLE_EQ(p.u, 120.0);
    EXPECT_DOUBLE_EQ(p.v, 80.0);
}

TEST_F(CaptureTest, AnInvalidPositionCountsAsAClearViewAndAsAMiss) {
    Seen(500, 400);
    Seen(10, 80);  // u must lie above 10: not a valid position
    Seen(130, 90);
    Seen(131, 91);
    Seen(9, 91);  // another miss
    Seen(200, 100);
    Seen(201, 101);
    Seen(202, 102);
    Point p = Capture();
    EXPECT_DOUBLE_EQ(p.u, 201.0);
    EXPECT_DOUBLE_EQ(p.v, 101.0);
}

TEST_F(CaptureTest, SampleSkipsStrayBytesUpToAFrameMarker) {
    stream_ = {0x11, 0x33, 0x00};
    Seen(150, 75);
    NoLight();
    Deliver();
    ASSERT_EQ(CalSample(), 1);
    EXPECT_DOUBLE_EQ(PointX, 150.0);
    EXPECT_DOUBLE_EQ(PointY, 75.0);
    EXPECT_EQ(CalSample(), 0);
    EXPECT_EQ(Buff_Count.load(), 0);
}

}  // namespace
}  // namespace padlink::test
