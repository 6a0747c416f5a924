// Building the mapping tables and searching the forward model.
#include "tables/mapping_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "../../bench/literal_build.h"
#include "support/recording_fixture.h"
#include "tables/screen_search.h"
#include "tables/screen_search_tables.h"

namespace padlink::test {
namespace {

using ::testing::ElementsAre;

class MappingTablesTest : public RecordingTest {
  protected:
    // Every reference point seen at its own position in reference units.
    void IdentityCalibration() {
        plat().SetScreenSize(1024, 768);
        share().refNx = 4;
        share().refNy = 3;
        share().sideSpace = 5;
        CalcRefXY();
        for (int r = 0; r < grid.refNy; ++r) {
            for (int c = 0; c < grid.refNx; ++c) {
                activeCal.UlB[r * grid.refNx + c] = grid.RefUnitX[c];
                activeCal.VlB[r * grid.refNx + c] = grid.RefUnitY[r];
            }
        }
    }
    // A forward model given position by position, with the search's tables derived from it.
    template <typename F>
    void SetForwardModel(F model) {
        for (int a = 0; a < kFwdW; ++a) {
            for (int b = 0; b < kFwdH; ++b) model(a, b, &tables.FwdU[a][b], &tables.FwdV[a][b]);
        }
        BuildSearchTables();
    }
    void Nearest(double u, double v, double* x, double* y) { NearestScreenPoint(u, v, x, y); }
};

TEST_F(MappingTablesTest, IdentityCalibrationMapsNodesOntoThemselvesUpToTheBorder) {
    IdentityCalibration();
    geometry.NodesU = 12;  // u = 0, 100, ... 1100
    geometry.NodesV = 9;   // v = 0, 100, ... 800
    geometry.CellU = 100;
    geometry.CellV = 100;
    BuildMaps();
    EXPECT_THAT(Only("debug"),
                testing::IsSupersetOf({"debug CTB: 11", "debug 12", "debug 13", "debug 14"}));
    for (int a = 0; a < kFwdW; a += 7) {
        for (int b = 0; b < kFwdH; b += 5) {
            ASSERT_NEAR(tables.FwdU[a][b], a - 30, 1e-9) << a << "," << b;
            ASSERT_NEAR(tables.FwdV[a][b], b - 30, 1e-9) << a << "," << b;
        }
    }
    for (int i = 0; i < geometry.NodesU; ++i) {
        for (int j = 0; j < geometry.NodesV; ++j) {
            EXPECT_EQ(tables.MapX[i][j], i < 11 ? i * 100.0 : 1053.0) << i << "," << j;
            EXPECT_EQ(tables.MapY[i][j], j < 8 ? j * 100.0 : 797.0) << i << "," << j;
        }
    }
    EXPECT_EQ(tables.GridU[11], 1100.0);
    EXPECT_EQ(ForwardU(-30, 797), tables.FwdU[0][827]);
    EXPECT_EQ(ForwardV(1053, -30), tables.FwdV[1083][0]);
}

TEST_F(MappingTablesTest, TiesGoToThePositionMetFirstInPassOrder) {
    struct Case {
        const char* name;
        double u, v;
        double x, y;
    };
    // Predictions are the positions themselves; targets half way between positions tie.
    SetForwardModel([](int a, int b, double* u, double* v) { *u = a, *v = b; });
    const Case exact[] = {
        {"between four positions", 100.5, 200.5, 70, 170},
        {"tie in the middle pass, then in the fine pass", 100, 202.5, 70, 172},
        {"outside the model", 2000, -40, 1053, -30},
    };
    for (const Case& c : exact) {
        SCOPED_TRACE(c.name);
        double x, y;
        Nearest(c.u, c.v, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // (50, 50) lies 25 away along u only, (50, 300) as far along v only but later in pass order:
    // the first one wins, although the second one's u is the nearer.
    SetForwardModel([](int a, int b, double* u, double* v) {
        *u = b == 300 ? a + 25 : a;
        *v = b / 10.0;
    });
    {
        double x, y;
        Nearest(75, 5, &x, &y);
        EXPECT_EQ(x, 75 - 30);
        EXPECT_EQ(y, 50 - 30);
    }
    // Everything at distance 0: the very first coarse position wins and is never replaced.
    SetForwardModel([](int, int, double* u, double* v) { *u = 7.0, *v = 7.0; });
    double x, y;
    Nearest(7.0, 7.0, &x, &y);
    EXPECT_EQ(x, -30);
    EXPECT_EQ(y, -30);
}

TEST_F(MappingTablesTest, NothingNearerThanTheStartDistanceLeavesTheStartPosition) {
    SetForwardModel([](int a, int b, double* u, double* v) { *u = 1e6 + a, *v = b; });
    double x, y;
    Nearest(0, 0, &x, &y);
    EXPECT_EQ(x, 482);
    EXPECT_EQ(y, 354);
    // Just below the start distance counts.
    SetForwardModel([](int a, int b, double* u, double* v) { *u = 99998.0 + a, *v = b; });
    Nearest(0, 0, &x, &y);
    EXPECT_EQ(x, -30);
    EXPECT_EQ(y, -30);
}

// The fast build against the plain one, element by element, on geometries small enough for a
// test. Both grids need every node of the fast search (two, seven and five columns).
TEST_F(MappingTablesTest, FastBuildEqualsThePlainBuildElementByElement) {
    struct Case {
        int nodesU, nodesV, cellU, cellV, columns, rows;
    };
    auto differing = [] {
        int differ = 0;
        for (int i = 0; i < geometry.NodesU; ++i) {
            for (int j = 0; j < geometry.NodesV; ++j) {
                differ += tables.MapX[i][j] != literal::LiteralX[i][j];
                differ += tables.MapY[i][j] != literal::LiteralY[i][j];
            }
        }
        return differ;
    };
    const Case cases[] = {{70, 60, 15, 13, 5, 4}, {40, 90, 26, 6, 7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        literal::SetDistortedCalibration(c.nodesU, c.nodesV, c.cellU, c.cellV, c.columns, c.rows);
        literal::LiteralBuild();
        BuildMaps();
        ASSERT_EQ(std::memcmp(tables.FwdU, literal::LiteralFwdU, sizeof tables.FwdU), 0);
        ASSERT_EQ(std::memcmp(tables.FwdV, literal::LiteralFwdV, sizeof tables.FwdV), 0);
        EXPECT_EQ(differing(), 0);
        // The calibration is not trivial: the tables cover a good part of the screen.
        EXPECT_LT(tables.MapX[0][c.nodesV / 2], 200);
        EXPECT_GT(tables.MapX[c.nodesU - 1][c.nodesV / 2], 800);

        // The same calibration with a grid reaching far beyond its part of the sensor: the outer
        // nodes end on the border of the model.
        geometry.NodesU = c.nodesU * 2;
        geometry.NodesV = c.nodesV * 2;
        CopyWorkingSet();
        literal::LiteralInvert();
        BuildMaps();
        EXPECT_EQ(differing(), 0);
        EXPECT_EQ(tables.MapX[geometry.NodesU - 1][geometry.NodesV - 1], kFwdW - 1 - kFwdMargin);
    }
}

// Forward models that no calibration gives, against the plain search: ties everywhere, folds,
// falling values, jumps, not-a-number and infinite predictions, positions beyond the start
// distance. Each is searched from targets inside, between and outside its predictions.
TEST_F(MappingTablesTest, FastSearchEqualsThePlainSearchOnAwkwardModels) {
    using Model = void (*)(int a, int b, double* u, double* v);
    struct Case {
        const char* name;
        Model model;
    };
    const Case cases[] = {
        {"coarse steps, ties everywhere",
         [](int a, int b, double* u, double* v) { *u = a / 3, *v = b / 4; }},
        {"folded",
         [](int a, int b, double* u, double* v) {
             *u = a + 40 * std::sin(b / 30.0);
             *v = b + 25 * std::cos(a / 40.0);
         }},
        {"falling along both axes",
         [](int a, int b, double* u, double* v) { *u = 1083 - a, *v = (827 - b) * 0.5; }},
        {"sawtooth", [](int a, int b, double* u, double* v) { *u = a * 37 % 101, *v = b; }},
        {"noise",
         [](int a, int b, double* u, double* v) {
             unsigned hash =
                 static_cast<unsigned>(a) * 73856093u ^ static_cast<unsigned>(b) * 19349663u;
             *u = a + static_cast<double>(hash % 61);
             *v = b * 0.5 + static_cast<double>(hash / 61 % 37);
         }},
        {"the same v everywhere", [](int a, int, double* u, double* v) { *u = a * 0.25, *v = 0; }},
        {"holes",
         [](int a, int b, double* u, double* v) {
             const double nan = std::numeric_limits<double>::quiet_NaN();
             *u = (a * 7 + b * 3) % 11 == 0 ? nan : a;
             *v = (a + b) % 13 == 0 ? nan : b;
             if ((a * 5 + b) % 17 == 0) *u = std::numeric_limits<double>::infinity();
         }},
        {"coarse positions beyond the start distance",
         [](int a, int b, double* u, double* v) {
             *u = a % kCoarseStep == 0 && b % kCoarseStep == 0 ? 1e6 : a;
             *v = b;
         }},
        {"only some middle positions within the start distance",
         [](int a, int b, double* u, double* v) {
             *u = a % 10 == 0 ? 50000.0 + a : 2e5;
             *v = b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetForwardModel(c.model);
        std::memcpy(literal::LiteralFwdU, tables.FwdU, sizeof tables.FwdU);
        std::memcpy(literal::LiteralFwdV, tables.FwdV, sizeof tables.FwdV);
        int differ = 0;
        for (double u = -60.5; u < 1200; u += 23.25) {
            for (double v = -45; v < 900; v += 17.5) {
                double x, y, plainX, plainY;
                Nearest(u, v, &x, &y);
                literal::LiteralNearestScreenPoint(u, v, &plainX, &plainY);
                if (x != plainX || y != plainY) {
                    ADD_FAILURE() << "target " << u << "," << v << ": " << x << "," << y
                                  << " instead of " << plainX << "," << plainY;
                    if (++differ == 5) return;
                }
            }
        }
    }
}

TEST_F(MappingTablesTest, NodesBeyondTheTablesAreNotBuilt) {
    IdentityCalibration();
    geometry.NodesU = 900;
    geometry.NodesV = 2;
    geometry.CellU = 1;
    geometry.CellV = 1;
    tables.MapX[799][1] = -1.0;
    BuildMaps();
    EXPECT_EQ(tables.MapX[799][1], 799.0);
    EXPECT_EQ(TableNodesU(), 800);
}

}  // namespace
}  // namespace padlink::test
