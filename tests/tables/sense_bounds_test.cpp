// The sensing boundary table from the outline of the screen.
#include "tables/sense_bounds.h"

#include <gtest/gtest.h>

#include "support/recording_fixture.h"
#include "tables/mapping_tables.h"

namespace padlink::test {
namespace {

class SenseBoundsTest : public RecordingTest {
  protected:
    void Screen(int width, int height) {
        plat().SetScreenSize(width, height);
        share().refNx = 4;
        share().refNy = 3;
        share().sideSpace = 5;
        CalcRefXY();
    }
    // A linear calibration u = ku x + cu, v = kv y + cv and the forward model from it (the
    // sensing window needs nothing of the build beyond the profiles).
    void LinearCalibration(double ku, double cu, double kv, double cv) {
        for (int r = 0; r < grid.refNy; ++r) {
            for (int c = 0; c < grid.refNx; ++c) {
                activeCal.UlB[r * grid.refNx + c] = ku * grid.RefUnitX[c] + cu;
                activeCal.VlB[r * grid.refNx + c] = kv * grid.RefUnitY[r] + cv;
            }
        }
        CopyWorkingSet();
        BuildRowProfiles();
        BuildColumnProfiles();
    }
    void ExpectEmptyOutside(int first, int last, int limit) {
        for (int c = 0; c < kSenseColumns; ++c) {
            if (c >= first && c <= last) continue;
            ASSERT_EQ(senseBounds.SenseRowLow[c], limit) << c;
            ASSERT_EQ(senseBounds.SenseRowHigh[c], 0) << c;
        }
    }
};

TEST_F(SenseBoundsTest, OutlineReachesOnePercentBeyondTheScreen) {
    struct Case {
        int width, height;
        ScreenOutline outline;
    };
    const Case cases[] = {{1024, 768, {-10, 1034, -7, 775}},
                          {1920, 1080, {-10, 1034, -7, 775}},
                          {1366, 768, {-9, 1033, -7, 775}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Screen(c.width, c.height);
        ScreenOutline o = EnlargedScreenOutline();
        EXPECT_EQ(o.x0, c.outline.x0);
        EXPECT_EQ(o.x1, c.outline.x1);
        EXPECT_EQ(o.y0, c.outline.y0);
        EXPECT_EQ(o.y1, c.outline.y1);
    }
    Screen(1024, 768);
    ScreenOutline o = EnlargedScreenOutline();
    EXPECT_EQ(2 * (o.y1 - o.y0) + 2 * (o.x1 - o.x0), 3652);
}

TEST_F(SenseBoundsTest, HalfScaleCalibrationFillsColumns23To218) {
    Screen(1024, 768);
    LinearCalibration(0.5, 100, 0.5, 50);
    BuildSenseBounds();
    // Evaluated in doubles, x = -10 predicts 94.99999999999997 in most columns; the top row
    // can come out a hair below 617 the same way.
    for (int c = 23; c <= 218; ++c) {
        EXPECT_TRUE(senseBounds.SenseRowLow[c] == 95 || senseBounds.SenseRowLow[c] == 94)
            << c << ": " << senseBounds.SenseRowLow[c];
        EXPECT_TRUE(senseBounds.SenseRowHigh[c] == 617 || senseBounds.SenseRowHigh[c] == 616)
            << c << ": " << senseBounds.SenseRowHigh[c];
    }
    ExpectEmptyOutside(23, 218, 750);
}

TEST_F(SenseBoundsTest, NegativePredictionsCountAsRowAndColumnZero) {
    Screen(1024, 768);
    LinearCalibration(1.0, -500, 1.0, -100);
    BuildSenseBounds();
    // Column 0 holds the whole top edge (v from -107) and both side edges up to v = 1.
    EXPECT_EQ(senseBounds.SenseRowLow[0], 0);
    EXPECT_NEAR(senseBounds.SenseRowHigh[0], 534, 1);
    EXPECT_EQ(senseBounds.SenseRowLow[200], 0);  // x = -10 predicts u = -510
    EXPECT_NEAR(senseBounds.SenseRowHigh[200], 534, 1);
    ExpectEmptyOutside(0, 337, 750);
}

TEST_F(SenseBoundsTest, PredictionsBeyondTheLastColumnAreLeftOut) {
    Screen(1024, 768);
    share().Type = 0x40;  // Zeto family: rows up to 1000
    LinearCalibration(2.0, 0, 1.0, 300);
    BuildSenseBounds();
    // v = y + 300 reaches column 319 at y = 338 and leaves the table at y = 340; rows above
    // the limit end as the limit.
    EXPECT_EQ(senseBounds.SenseRowLow[146], 0);  // x = -10 predicts u = -20
    EXPECT_EQ(senseBounds.SenseRowHigh[146], 1000);
    EXPECT_EQ(senseBounds.SenseRowLow[319], 0);
    EXPECT_EQ(senseBounds.SenseRowHigh[319], 1000);
    ExpectEmptyOutside(146, 319, 1000);
}

TEST_F(SenseBoundsTest, ResetOpensEveryColumnToTheFamilyLimit) {
    for (int type : {0x00, 0x2F, 0x30, 0xA1}) {
        share().Type = type;
        ResetSenseBounds();
        int limit = type < 0x30 ? 750 : 1000;
        for (int c = 0; c < kSenseColumns; ++c) {
            ASSERT_EQ(senseBounds.SenseRowLow[c], 0);
            ASSERT_EQ(senseBounds.SenseRowHigh[c], limit) << type;
        }
    }
}

}  // namespace
}  // namespace padlink::test
