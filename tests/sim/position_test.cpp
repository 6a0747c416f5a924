// The camera model and the position frames: a pen position goes through camera, masks and
// report framing and comes back out of an independent decoding.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/camera.h"
#include "sim/position_frame.h"
#include "sim/simulated_sensor.h"
#include "sim_test_util.h"

namespace padlink::test {
namespace {

// The position payload of a header and a data report, classified as the driver's dispatch
// classifies running-mode reports (count 0, no light, header, data in that order).
struct Frame {
    // ReadFrames() fills this by position in braces, so the order of the fields matters. At most
    // one of the two flags is set, and payload has content only with position.
    bool noLight = false;
    bool position = false;
    uint8_t payload[10] = {};
};

std::vector<Frame> ReadFrames(const std::vector<sim::Report>& reports) {
    std::vector<Frame> frames;
    // Kept across loop passes because a payload is split over two reports: the header brings bytes
    // 0 to 4, and the following data report brings bytes 5 to 9.
    uint8_t header[5] = {};
    for (const sim::Report& r : reports) {
        if (r[7] == 0) continue;
        // The order of the tests is part of the classification: empty reports go first, and
        // whatever is neither no light nor a header is taken as data.
        if (r[7] == 1 && r[1] == 0xFF) {
            frames.push_back({true, false, {}});
        } else if (r[1] == 0xFE) {
            std::copy(r.begin() + 2, r.begin() + 7, header);
        } else {
            Frame f;
            f.position = true;
            std::copy(header, header + 5, f.payload);
            std::copy(r.begin() + 1, r.begin() + 6, f.payload + 5);
            frames.push_back(f);
        }
    }
    return frames;
}

TEST(CameraTest, ScreenAndItsMarginsLieInsideTheSensorRangesOfBothFamilies) {
    const sim::Camera camera;
    double minU = 1e9, maxU = -1e9, minV = 1e9, maxV = -1e9;
    // The screen with the 3 % margin the driver's forward model covers.
    for (double x = -0.03 * 1920; x <= 1.03 * 1920; x += 19.2) {
        for (double y = -0.03 * 1080; y <= 1.03 * 1080; y += 10.8) {
            double u, v;
            camera.ToSensor(x, y, &u, &v);
            minU = std::min(minU, u), maxU = std::max(maxU, u);
            minV = std::min(minV, v), maxV = std::max(maxV, v);
        }
    }
    EXPECT_GT(minU, 20.0);
    EXPECT_GT(minV, 20.0);
    EXPECT_LT(maxU, 740.0);  // Mira rows end at 750, Zeto rows at 1000
    EXPECT_LT(maxV, 495.0);  // type 0x41 tables cover v up to 500
}

TEST(CameraTest, DefaultIsAnOffAxisTrapezoidWithBarrelDistortion) {
    const sim::Camera camera;
    double u[4], v[4];
    // Clockwise from the top left, so the top edge runs from 0 to 1 and the bottom edge from 3 to
    // 2.
    const double corners[4][2] = {{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}};
    for (int i = 0; i < 4; ++i) camera.ToSensor(corners[i][0], corners[i][1], &u[i], &v[i]);
    const double top = std::hypot(u[1] - u[0], v[1] - v[0]);
    const double bottom = std::hypot(u[2] - u[3], v[2] - v[3]);
    // The top edge must come out 7 to 13 % shorter than the bottom one, measured along the edges,
    // so a tilt of the image does not matter.
    const double differ = (bottom - top) / bottom;
    EXPECT_GT(differ, 0.07);
    EXPECT_LT(differ, 0.13);

    // The top edge's middle lies off the straight line between its corners (barrel bow).
    double mu, mv;
    camera.ToSensor(960, 0, &mu, &mv);
    const double straightV = (v[0] + v[1]) / 2;
    const double bow = straightV - mv;  // bowed outward: towards smaller v
    const double height = (v[2] + v[3]) / 2 - straightV;
    EXPECT_GT(bow / height, 0.005);
    EXPECT_LT(bow / height, 0.02);

    // Screen x grows with u and screen y with v.
    double u2, v2;
    // One pixel right and down from the point measured above, so both comparisons use mu and mv.
    camera.ToSensor(961, 1, &u2, &v2);
    EXPECT_GT(u2, mu);
    EXPECT_GT(v2, mv);
}

TEST(CameraTest, ConfiguredCornersWithoutDistortionAreExact) {
    sim::CameraConfig config;
    config.screenW = 1000;
    config.screenH = 500;
    config.barrel = 0.0;
    const double cu[4] = {100, 600, 600, 100};
    // The corners form an upright rectangle of 500 by 250 sensor units, so the screen's centre
    // must land in its middle: 100 + 500 / 2 = 350 and 50 + 250 / 2 = 175.
    const double cv[4] = {50, 50, 300, 300};
    std::copy(cu, cu + 4, config.cornerU);
    std::copy(cv, cv + 4, config.cornerV);
    const sim::Camera camera(config);
    double u, v;
    camera.ToSensor(500, 250, &u, &v);
    EXPECT_DOUBLE_EQ(u, 350);
    EXPECT_DOUBLE_EQ(v, 175);
}

TEST(PositionFrameTest, PenPositionComesBackThroughCameraMasksAndFraming) {
    sim::SimOptions options;
    std::string error;
    ASSERT_TRUE(
        sim::ParsePenScript("touch 960 540 1; touch 100 1000 1; lift 1", &options.script, &error));
    sim::SimulatedSensor sensor(options);
    sensor.AdvanceTo(0);
    // A frame takes 10 ms, so 30 ms give three frames, one for each one-frame step of the script.
    sensor.AdvanceTo(30);
    const auto frames = ReadFrames(TakeReports(sensor));
    ASSERT_EQ(frames.size(), 3u);
    const double screen[2][2] = {{960, 540}, {100, 1000}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(frames[i].position);
        double u, v;
        sim::Camera().ToSensor(screen[i][0], screen[i][1], &u, &v);
        const DecodedPayload p = DecodePayload(frames[i].payload);
        EXPECT_TRUE(p.first.present);
        EXPECT_FALSE(p.second.present);
        // Positions are rounded when packed into the payload. The tolerance for u is half of a
        // 1/32 step; v is allowed twice as much.
        EXPECT_NEAR(p.first.u, u, 1.0 / 64);
        EXPECT_NEAR(p.first.v, v, 1.0 / 32);
    }
    EXPECT_TRUE(frames[2].noLight);
}

TEST(PositionFrameTest, ReflectionIsTheSecondLight) {
    sim::SimOptions options;
    options.secondLight = true;
    std::string error;
    ASSERT_TRUE(sim::ParsePenScript("touch 500 400 1", &options.script, &error));
    sim::SimulatedSensor sensor(options);
    sensor.AdvanceTo(0);
    sensor.AdvanceTo(10);
    const auto frames = ReadFrames(TakeReports(sensor));
    ASSERT_EQ(frames.size(), 1u);
    const DecodedPayload p = DecodePayload(frames[0].payload);
    ASSERT_TRUE(p.second.present);
    // Both lights are rounded on their own, so their difference can be off by the errors of both,
    // and the tolerance is wider than for a single light.
    EXPECT_NEAR(p.second.u - p.first.u, options.reflectU, 0.07);
    EXPECT_NEAR(p.second.v - p.first.v, options.reflectV, 0.13);
}

TEST(PositionFrameTest, DataReportNeverLooksLikeAHeader) {
    // One light whose masked u would put 254 into byte 5, the data report's byte 1.
    const double u = ((0xFE ^ (fw::UMask & 0xFF)) | 0x0F00) / 32.0;
    const sim::SensorLight light{u, 200.0, 200};
    sim::Report header, data;
    sim::PositionReports(sim::EncodePayload(&light, 1), &header, &data);
    EXPECT_EQ(header[1], 0xFE);
    EXPECT_NE(data[1], 0xFE);
    uint8_t payload[10];
    std::copy(header.begin() + 2, header.begin() + 7, payload);
    std::copy(data.begin() + 1, data.begin() + 6, payload + 5);
    const DecodedPayload p = DecodePayload(payload);
    // Exact equality is possible because u is a whole number of 1/32 steps. It also means that the
    // clash with the header marker may not be avoided by shifting the position a little.
    EXPECT_DOUBLE_EQ(p.first.u, u);
    EXPECT_FALSE(p.second.present);
}

TEST(PositionFrameTest, StrayLightIsSeenUntilTheLightHandling) {
    sim::SimOptions options;
    // There is no pen script, so the light seen in the first two frames comes from the stray
    // source alone.
    options.strayLight = true;
    sim::SimulatedSensor sensor(options);
    sensor.AdvanceTo(0);
    sensor.AdvanceTo(20);
    auto frames = ReadFrames(TakeReports(sensor));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].position);
    EXPECT_NEAR(DecodePayload(frames[0].payload).first.u, options.strayU, 0.05);
    SendCommand(sensor, {'B'});
    // AdvanceTo() takes an absolute time, so this adds 20 ms, or two frames. The earlier reports
    // were already taken, so frames[0] is the first one after the command.
    sensor.AdvanceTo(40);
    frames = ReadFrames(TakeReports(sensor));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].noLight);
}

TEST(PositionFrameTest, NoiseMovesLightsByAtMostItsAmount) {
    sim::SimOptions options;
    options.noise = 0.5;
    std::string error;
    ASSERT_TRUE(sim::ParsePenScript("touch 700 300 50", &options.script, &error));
    sim::SimulatedSensor sensor(options);
    sensor.AdvanceTo(0);
    // 500 ms at 10 ms a frame matches the 50 touch frames, so the pen is down throughout.
    sensor.AdvanceTo(500);
    double u, v;
    sim::Camera().ToSensor(700, 300, &u, &v);
    bool moved = false;
    for (const Frame& f : ReadFrames(TakeReports(sensor))) {
        const DecodedPayload p = DecodePayload(f.payload);
        EXPECT_NEAR(p.first.u, u, 0.5 + 1.0 / 64);
        EXPECT_NEAR(p.first.v, v, 0.5 + 1.0 / 32);
        // A shift above 0.1 is well beyond the rounding error of 1/64, so it can only come from
        // the noise. Without this check, a sensor that ignored the option would pass.
        moved = moved || std::fabs(p.first.u - u) > 0.1;
    }
    EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace padlink::test
