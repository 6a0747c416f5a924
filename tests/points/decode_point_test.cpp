// Decoding the position payload and mapping sensor points to the screen.
#include "points/decode_point.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/point.h"
#include "settings/hw_settings.h"
#include "support/recording_fixture.h"
#include "tables/mapping_tables.h"

namespace padlink::test {
namespace {

using ::testing::ElementsAre;

PointPayload Payload(uint16_t UA, uint16_t VA, uint16_t SU, uint16_t SV, uint8_t CA, uint8_t CS) {
    return EncodePointPayload(UA, VA, SU, SV, CA, CS);
}

// Sensor units as payload units.
uint16_t U(double u) {
    // The payload holds u in steps of 1/32, so 16 bits end at 2047.96875. The cast truncates:
    // 1195.9 becomes 38268, which reads back as 1195.875.
    return static_cast<uint16_t>(u * 32);
}
uint16_t V(double v) {
    // Steps of 1/16 here, half as fine as for u: 500.25 becomes 8004. Fractions that are multiples
    // of 1/16 survive exactly, which the comparisons below rely on.
    return static_cast<uint16_t>(v * 16);
}

class DecodePointTest : public RecordingTest {
  protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // A 1920 x 1080 screen and tables that put the screen x at half the sensor u and the
        // screen y at v - 100, in reference units: nodes 4 apart along u, 2 along v.
        plat().SetScreenSize(1920, 1080);
        share().refNx = 4;
        share().refNy = 3;
        share().sideSpace = 5;
        hw.spX = 10.0f;
        hw.spY = 0.0f;
        // Runs after the screen size, grid and margins are set. A test that changes one of the
        // margins calls it again, as the screen limits test does.
        CalcRefXY();
        geometry.NodesU = 600;
        geometry.NodesV = 500;
        geometry.CellU = 4;
        geometry.CellV = 2;
        for (int i = 0; i < geometry.NodesU; ++i) {
            for (int j = 0; j < geometry.NodesV; ++j) {
                // Node i lies at u = 4i and node j at v = 2j, so 2i is u / 2 and 2j - 100 is v -
                // 100. Both are linear, so interpolating inside a cell gives the same value as the
                // formula.
                tables.MapX[i][j] = i * 2.0;
                tables.MapY[i][j] = j * 2.0 - 100;
            }
        }
        plat().ClearEvents();
    }
    // Screen pixels of sensor (u, v) with these tables.
    static double PixX(double u) { return u / 2 * 1.875; }
    // The factors turn reference units into pixels: 1920 / 1024 = 1.875 across and 1080 / 768 =
    // 1.40625 down. For v = 500.25 this gives 400.25 * 1.40625 = 562.8515625.
    static double PixY(double v) { return (v - 100) * 1.40625; }
};

// The point lies inside a cell, 0.5 of 4 past node 200 in u and 0.25 of 2 past node 250 in v, so
// interpolation is tested and not just a table lookup.
TEST_F(DecodePointTest, FirstLightIsMappedToScreenPixels) {
    const std::optional<Point> at = DecodePoint(Payload(U(800.5), V(500.25), 0, 0, 1, 1));
    ASSERT_TRUE(at.has_value());
    EXPECT_DOUBLE_EQ(at->x, PixX(800.5));
    EXPECT_DOUBLE_EQ(at->y, PixY(500.25));
    EXPECT_TRUE(Only("debug").empty());
}

TEST_F(DecodePointTest, LightsAreChosenAndRejectedByRangeAndMarkers) {
    struct Case {
        const char* name;
        PointPayload payload;
        int result;
        double u, v;  // sensor position of the accepted light
        std::vector<std::string> debug;
    };
    // The second light travels as a sum with the first, so its position is the difference: 1600 -
    // 700 = 900. The largest sums still fit 16 bits: 1600 * 32 = 51200 and 2600 * 16 = 41600.
    const double u1 = 700, v1 = 300, u2 = 900, v2 = 600;
    // A nonzero CA marks the first light, and CS differing from CA marks the second, so 5, 5 means
    // no second light while 200, 4 means there is one. A sum below the first light wraps in 32
    // bits: one step short in u gives 4294967295 / 32 = 134217727.96875.
    const Case cases[] = {
        {"no light at all", Payload(U(u1), V(v1), U(u1), V(v1), 0, 0), 0, 0, 0, {}},
        {"second light only", Payload(U(u1), V(v1), U(u1 + u2), V(v1 + v2), 0, 1), 1, u2, v2, {}},
        {"first light preferred",
         Payload(U(u1), V(v1), U(u1 + u2), V(v1 + v2), 3, 7),
         1,
         u1,
         v1,
         {}},
        {"first light too close to zero, second used",
         Payload(U(1.0), V(v1), U(1.0 + u2), V(v1 + v2), 1, 2),
         1,
         u2,
         v2,
         {"debug ->UVerr0: 1.000000,300.000000 "}},
        {"first light beyond the range, no second light",
         Payload(U(u1), V(2000), U(u1), V(2000), 5, 5),
         0,
         0,
         0,
         {"debug ->UVerr0: 700.000000,2000.000000 "}},
        {"marker difference wraps around: second light present",
         Payload(U(u1), V(2000), U(u1 + u2), V(2000 + v2), 200, 4),
         1,
         u2,
         v2,
         {"debug ->UVerr0: 700.000000,2000.000000 "}},
        {"second light with a sum below the first light",
         Payload(U(u1), V(v1), U(u1) - 1, V(v1), 0, 9),
         0,
         0,
         0,
         {"debug ->UVerr1: 134217727.968750,0.000000 "}},
        {"second light with a v sum below the first light",
         Payload(U(u1), V(v1), U(u1), V(v1) - 16, 0, 9),
         0,
         0,
         0,
         {"debug ->UVerr1: 0.000000,268435455.000000 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat().ClearEvents();
        const std::optional<Point> at = DecodePoint(c.payload);
        EXPECT_EQ(at.has_value(), c.result == 1);
        // The check on the optional keeps a failed expectation above from turning into a read of
        // an empty value.
        if (c.result == 1 && at) {
            EXPECT_DOUBLE_EQ(at->x, PixX(c.u));
            EXPECT_DOUBLE_EQ(at->y, PixY(c.v));
        }
        // Compares the whole list, so a rejected first light must be logged even when the second
        // is used, and other cases must log nothing.
        EXPECT_EQ(Only("debug"), c.debug);
    }
}

TEST_F(DecodePointTest, ScreenLimitsAreStrict) {
    // Screen x at u - 10 reference units; spX = 15: x from -15 to 1935 pixels, exclusive, that is
    // u from 2 to 1042; spY = 0: y from 0 to 1080, exclusive, that is v from 100 to 868.
    hw.spX = 15.0f;
    CalcRefXY();
    for (int i = 0; i < geometry.NodesU; ++i) {
        for (int j = 0; j < geometry.NodesV; ++j) tables.MapX[i][j] = i * 4.0 - 10;
    }
    plat().ClearEvents();
    struct Case {
        double u, v;
        int result;
    };
    // Each limit is paired with its nearest inner neighbour, one payload step away: 1/16 in v, as
    // 868 and 867.9375, and 1/32 in u, as 2 and 2.03125.
    const Case cases[] = {
        {500, 100, 0}, {500, 100.0625, 1}, {500, 868, 0},  {500, 867.9375, 1},
        {2, 500, 0},   {2.03125, 500, 1},  {1042, 500, 0}, {1041.96875, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << "," << c.v);
        EXPECT_EQ(DecodePoint(Payload(U(c.u), V(c.v), 0, 0, 1, 1)).has_value(), c.result == 1);
    }
    // A point that is in sensor range but off the screen is dropped without a debug line, unlike a
    // light out of range.
    EXPECT_TRUE(Only("debug").empty());
}

TEST_F(DecodePointTest, PointsOutsideTheFilledGridAreRejected) {
    geometry.NodesU = 300;  // cells up to u = 1196 (i + 1 < 300)
    // 1195.9 falls in cell 298, whose far node 299 is the last one filled. 1196 / 4 = 299 would
    // need node 300.
    EXPECT_TRUE(DecodePoint(Payload(U(1195.9), V(500), 0, 0, 1, 1)).has_value());
    EXPECT_FALSE(DecodePoint(Payload(U(1196), V(500), 0, 0, 1, 1)).has_value());
    geometry.NodesU = 900;  // the tables hold 800 nodes whatever the geometry says
    // Called directly because 3195.5 * 32 does not fit the payload's 16 bits. Cell 798 ends at
    // node 799, the last in the table; 3196 would need node 800. These points lie far right of the
    // screen, so MapToScreen itself does not apply the screen limits.
    EXPECT_TRUE(MapToScreen({3195.5, 500}).has_value());
    EXPECT_FALSE(MapToScreen({3196, 500}).has_value());
}

// 400 / 4 = 100 and 120 / 2 = 60 leave no remainder, so the neighbours add nothing and the result
// can be compared exactly.
TEST_F(DecodePointTest, MapPointAtANodeGivesTheNodeTimesTheScales) {
    tables.MapX[100][60] = 333.25;
    tables.MapY[100][60] = 17.5;
    const std::optional<Point> at = MapToScreen({400, 120});
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->x, 333.25 * 1.875);
    EXPECT_EQ(at->y, 17.5 * 1.40625);
}

TEST_F(DecodePointTest, MapPointReadsOnlyThreeNodesOfTheCell) {
    tables.MapX[10][10] = 100;
    tables.MapX[11][10] = 104;
    tables.MapX[10][11] = 110;
    tables.MapX[11][11] = 5000;  // never read
    tables.MapY[10][10] = tables.MapY[11][10] = tables.MapY[10][11] = tables.MapY[11][11] = 0;
    const std::optional<Point> at = MapToScreen({41, 21});  // du = 1 of 4, dv = 1 of 2
    ASSERT_TRUE(at.has_value());
    // The steps are taken from the corner node along each axis: 100 + 1 + 5 = 106 reference units,
    // or 198.75 pixels. Blending all four corners would let the 5000 in.
    EXPECT_EQ(at->x, (100 + 1 * 4.0 / 4 + 1 * 10.0 / 2) * 1.875);
}

// The result stays in sensor units, without table or screen limits. The bounds are exclusive: 10
// is rejected on either axis and one step more is accepted, and v = 2000 is rejected where
// 1999.9375 passes.
TEST_F(DecodePointTest, CalibrationDecoderGivesTheRawFirstLight) {
    struct Case {
        double u, v;
        uint8_t CA;
        int result;
    };
    const Case cases[] = {
        {10.03125, 10.0625, 0, 1},  // markers are not looked at
        {10.0, 500.0, 1, 0},           {500.0, 10.0, 1, 0},
        {2047.96875, 1999.9375, 1, 1},  // u has no room beyond 2048 in its field
        {500.0, 2000.0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << "," << c.v);
        const std::optional<Point> at = DecodeCalPoint(Payload(U(c.u), V(c.v), 0, 0, c.CA, 0));
        EXPECT_EQ(at.has_value(), c.result == 1);
        if (at) {
            EXPECT_EQ(at->x, c.u);
            EXPECT_EQ(at->y, c.v);
        }
    }
    // Rejections by this decoder are silent, unlike the range errors DecodePoint logs.
    EXPECT_TRUE(Only("debug").empty());
}

}  // namespace
}  // namespace padlink::test
