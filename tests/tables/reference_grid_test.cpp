// Laying out the reference grid over the screen.
#include "tables/reference_grid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "settings/hw_settings.h"
#include "support/recording_fixture.h"

namespace padlink::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks how CalcRefXY turns the screen size and the shared column count, row count and side
// spacing into pixel positions, unit positions on a 1024 x 768 scale, and limits. Each test goes
// through Lay, which stores those inputs and then runs the calculation, so the results are read
// from the global grid afterwards. The margins in hw are not arguments of Lay: a test that depends
// on them sets them before the call.
class ReferenceGridTest : public RecordingTest {
  protected:
    void Lay(int width, int height, int nx, int ny, int sideSpace) {
        plat().SetScreenSize(width, height);
        share().refNx = nx;
        share().refNy = ny;
        share().sideSpace = sideSpace;
        CalcRefXY();
    }
};

TEST_F(ReferenceGridTest, PixelAndUnitGrids) {
    struct Case {
        int width, height, nx, ny, sideSpace;
        std::vector<int> pixX, pixY;
        std::vector<double> unitX, unitY;
    };
    // The expected margin is the screen size divided by count times sideSpace, so sideSpace is a
    // divisor and not a percentage: 1366 / (5 * 4) = 68.3, cut to 68. The last pixel mirrors the
    // first, 1366 - 68 = 1298, and the ones between divide that span with fractions dropped: 68 +
    // 1230 / 4 = 375.5 gives 375.
    const Case cases[] = {
        {1024,
         768,
         4,
         3,
         5,
         {51, 358, 665, 973},
         {51, 384, 717},
         {51.2, 358.4, 665.6, 972.8},
         {51.2, 384.0, 716.8}},
        {1920,
         1080,
         4,
         3,
         5,
         {96, 672, 1248, 1824},
         {72, 540, 1008},
         {51.2, 358.4, 665.6, 972.8},
         {51.2, 384.0, 716.8}},
        {1366,
         768,
         5,
         3,
         4,
         {68, 375, 683, 990, 1298},
         {64, 384, 704},
         {51.2, 281.6, 512.0, 742.4, 972.8},
         {64.0, 384.0, 704.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Lay(c.width, c.height, c.nx, c.ny, c.sideSpace);
        EXPECT_EQ(grid.refNx, c.nx);
        EXPECT_EQ(grid.refNy, c.ny);
        // Just the first nx entries are compared; whatever the array holds after them is not
        // checked.
        EXPECT_THAT(std::vector<int>(grid.RefPixX, grid.RefPixX + c.nx), ElementsAreArray(c.pixX));
        EXPECT_THAT(std::vector<int>(grid.RefPixY, grid.RefPixY + c.ny), ElementsAreArray(c.pixY));
        for (int i = 0; i < c.nx; ++i) EXPECT_NEAR(grid.RefUnitX[i], c.unitX[i], 1e-9) << i;
        for (int i = 0; i < c.ny; ++i) EXPECT_NEAR(grid.RefUnitY[i], c.unitY[i], 1e-9) << i;
    }
    // 1366 wide: the unit grid scaled to pixels is not the truncated pixel grid.
    EXPECT_NEAR(grid.RefUnitX[1] * grid.RefScaleX, 375.65, 1e-9);
    // Here the pixel grid has 1298, above the scaled value, because its last point is counted back
    // from the right edge.
    EXPECT_NEAR(grid.RefUnitX[4] * grid.RefScaleX, 1297.7, 1e-9);
}

TEST_F(ReferenceGridTest, ScalesLimitsAndDebugLines) {
    hw.spX = 12.0f;
    hw.spY = 8.0f;
    Lay(1920, 1080, 4, 3, 5);
    EXPECT_EQ(grid.scrX, 1920);
    EXPECT_EQ(grid.scrY, 1080);
    // 1920 / 1024 and 1080 / 768 are exact in binary, so plain equality holds here.
    EXPECT_EQ(grid.RefScaleX, 1.875);
    EXPECT_EQ(grid.RefScaleY, 1.40625);
    EXPECT_EQ(grid.LimitLoX, -12.0);
    EXPECT_EQ(grid.LimitHiX, 1932.0);
    EXPECT_EQ(grid.LimitLoY, -8.0);
    EXPECT_EQ(grid.LimitHiY, 1088.0);
    // The doubled backslash means the expected text ends in a backslash and the letter n, not in a
    // line break.
    EXPECT_THAT(Only("debug"), ElementsAre("debug CalcRefXY: Ny=3, Nx=4",
                                           "debug scrX=1920 scrY=1080, sideSpace=5 -2\\n"));
}

// A margin may narrow the screen, but not to nothing: the check would then refuse every point.
TEST_F(ReferenceGridTest, AMarginThatLeavesNoScreenIsSaidAndLeftOut) {
    struct Case {
        float spX, spY;
        double loX, hiX, loY, hiY;
        std::vector<std::string> notices;
    };
    // A negative margin moves both limits inward: -959 leaves 959 to 961, while -960 would put
    // both at 960. Each axis is judged alone, so the refused spX still leaves spY = 4 in force.
    const Case cases[] = {
        {-959.0f, -539.0f, 959.0, 961.0, 539.0, 541.0, {}},
        {-960.0f,
         4.0f,
         0.0,
         1920.0,
         -4.0,
         1084.0,
         {"warning: HW.txt: spX -960 leaves nothing of a screen 1920 pixels across (it "
          "must be above -960); taking 0"}},
        {3.0f,
         -2000.0f,
         -3.0,
         1923.0,
         0.0,
         1080.0,
         {"warning: HW.txt: spY -2000 leaves nothing of a screen 1080 pixels across (it "
          "must be above -540); taking 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spX);
        // Notices are compared as a whole list, so those of the previous case must be gone before
        // the next layout.
        plat().ClearEvents();
        hw.spX = c.spX;
        hw.spY = c.spY;
        Lay(1920, 1080, 4, 3, 5);
        EXPECT_EQ(grid.LimitLoX, c.loX);
        EXPECT_EQ(grid.LimitHiX, c.hiX);
        EXPECT_EQ(grid.LimitLoY, c.loY);
        EXPECT_EQ(grid.LimitHiY, c.hiY);
        EXPECT_EQ(plat().Notices(), c.notices);
    }
}

// Too many points are cut to eight per axis, without falling back to 4 x 3, and the shared request
// keeps its 12 and 9.
TEST_F(ReferenceGridTest, GridsAboveEightAreClampedInTheActiveGridOnly) {
    Lay(1024, 768, 12, 9, 5);
    EXPECT_EQ(grid.refNx, 8);
    EXPECT_EQ(grid.refNy, 8);
    EXPECT_EQ(share().refNx, 12);
    EXPECT_EQ(share().refNy, 9);
}

TEST_F(ReferenceGridTest, UnplaceableGridsFallBackToFourByThree) {
    struct Case {
        int nx, ny, sideSpace;
        const char* line;
    };
    // One unusable value replaces all three: in the last case the 6 columns would fit, yet they
    // give way to 4 as well.
    const Case cases[] = {
        {4, 3, 0,
         "debug CalcRefXY: cannot lay out Nx=4, Ny=3, sideSpace=0; using 4 x 3, sideSpace=5"},
        {1, 3, 5,
         "debug CalcRefXY: cannot lay out Nx=1, Ny=3, sideSpace=5; using 4 x 3, sideSpace=5"},
        {6, -2, -1,
         "debug CalcRefXY: cannot lay out Nx=6, Ny=-2, sideSpace=-1; using 4 x 3, sideSpace=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        plat().ClearEvents();
        Lay(1024, 768, c.nx, c.ny, c.sideSpace);
        EXPECT_THAT(Only("debug"), ElementsAre(testing::StartsWith("debug CalcRefXY: Ny="), c.line,
                                               "debug scrX=1024 scrY=768, sideSpace=5 -2\\n"));
        EXPECT_EQ(grid.refNx, 4);
        EXPECT_EQ(grid.refNy, 3);
        EXPECT_THAT(std::vector<int>(grid.RefPixX, grid.RefPixX + 4),
                    ElementsAre(51, 358, 665, 973));
        // The fallback spacing of 5 is used for the layout and its debug line, but is not written
        // back to the shared settings.
        EXPECT_EQ(share().sideSpace, c.sideSpace);
    }
}

}  // namespace
}  // namespace padlink::test
