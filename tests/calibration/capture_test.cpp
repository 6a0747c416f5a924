// Taking one calibration point from a reply stream written by the test: a clear view first, then
// three valid positions in a row.
#include <gtest/gtest.h>

#include <vector>

#include "calibration/calibration_run.h"
#include "core/point.h"
#include "core/point_payload.h"
#include "device/command_channel.h"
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
    Point Capture() {
        Deliver();
        Point p{};
        CapturePoint(&p);
        return p;
    }

    std::vector<uint8_t> stream_;
};

// One frame of the stream: a light at (u, v), or no light.
struct Frame {
    bool seen;
    double u, v;
};
constexpr Frame kNoLight{false, 0, 0};
Frame At(double u, double v) {
    return {true, u, v};
}

struct CaptureCase {
    const char* name;
    std::vector<Frame> frames;
    double u, v;  // the point taken
};

class CaptureCaseTest : public CaptureTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureCaseTest, ThePointIsTheMeanOfThreeValidPositionsInARowAfterAClearView) {
    const CaptureCase& c = GetParam();
    for (const Frame& frame : c.frames) {
        if (frame.seen) {
            Seen(frame.u, frame.v);
        } else {
            NoLight();
        }
    }
    Seen(900, 900);  // after the point: never read
    Point p = Capture();
    EXPECT_DOUBLE_EQ(p.x, c.u);
    EXPECT_DOUBLE_EQ(p.y, c.v);
    EXPECT_EQ(channel.Buff_Count.load(), 1 + kPointPayloadBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, CaptureCaseTest,
    ::testing::Values(
        // Hit, hit, miss, hit, hit, hit: the count starts again after the miss.
        CaptureCase{
            "AMissStartsTheCountAgain",
            {kNoLight, At(300, 200), At(310, 210), kNoLight, At(100, 50), At(103, 56), At(106, 62)},
            103.0,
            56.0},
        // Still on the previous target: its positions are ignored until the pen is lifted.
        CaptureCase{"APenAlreadyInViewWaitsForTheLift",
                    {At(500, 400), At(500, 400), At(500, 400), At(500, 400), kNoLight, At(120, 80),
                     At(120, 80), At(120, 80)},
                    120.0,
                    80.0},
        // u must lie above 10: such a position clears the view and breaks a run of hits.
        CaptureCase{"AnInvalidPositionClearsTheViewAndBreaksTheRun",
                    {At(500, 400), At(10, 80), At(130, 90), At(131, 91), At(9, 91), At(200, 100),
                     At(201, 101), At(202, 102)},
                    201.0,
                    101.0}),
    [](const ::testing::TestParamInfo<CaptureCase>& info) { return info.param.name; });

TEST_F(CaptureTest, SampleSkipsStrayBytesUpToAFrameMarker) {
    stream_ = {0x11, 0x33, 0x00};
    Seen(150, 75);
    NoLight();
    Deliver();
    const std::optional<Point> sample = CalSample();
    ASSERT_TRUE(sample.has_value());
    EXPECT_DOUBLE_EQ(sample->x, 150.0);
    EXPECT_DOUBLE_EQ(sample->y, 75.0);
    EXPECT_FALSE(CalSample().has_value());
    EXPECT_EQ(channel.Buff_Count.load(), 0);
}

}  // namespace
}  // namespace padlink::test
