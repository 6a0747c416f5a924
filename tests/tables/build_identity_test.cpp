// The driver's build of the mapping tables against the literal build, bit for bit: random,
// folded and degenerate calibrations on every grid a record holds, and every geometry the
// product settings accept, at their limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../../bench/literal_build.h"
#include "support/recording_fixture.h"
#include "tables/mapping_tables.h"

namespace padlink::test {
namespace {

using literal::LiteralNearestScreenPoint;
using literal::LiteralNodeU;
using literal::LiteralNodeV;

// The nodes compared along one axis of `count`: all of a small grid; of a large one both ends,
// a run of neighbours in the middle (nodes that share a column of the search) and a spread.
std::vector<int> NodesToCompare(int count) {
    std::vector<int> nodes;
    const int step = count <= 96 ? 1 : count / 40;
    for (int k = 0; k < count; ++k) {
        bool end = k < 3 || k >= count - 3;
        bool middle = k >= count / 2 - 4 && k < count / 2 + 4;
        if (k % step == 0 || end || middle) nodes.push_back(k);
    }
    return nodes;
}

class BuildIdentityTest : public RecordingTest {
  protected:
    // Builds both ways and compares what the tables hold: the profiles and the forward tables
    // that the sensing bounds read, and MapX, MapY at the nodes of NodesToCompare. The literal
    // forward tables, which depend on the calibration only, are built again only when asked.
    void ExpectSameTables(bool newCalibration = true) {
        if (newCalibration) {
            literal::LiteralProfiles();
            literal::LiteralForwardTables();
        }
        BuildMaps();
        const int nx = tables.MapWork.nx, ny = tables.MapWork.ny;
        for (int i = 0; i < ny; ++i) {
            ASSERT_EQ(std::memcmp(tables.RowU[i], literal::LiteralRowU[i], sizeof tables.RowU[i]),
                      0);
            ASSERT_EQ(std::memcmp(tables.RowV[i], literal::LiteralRowV[i], sizeof tables.RowV[i]),
                      0);
        }
        for (int j = 0; j < nx; ++j) {
            ASSERT_EQ(std::memcmp(tables.ColU[j], literal::LiteralColU[j], sizeof tables.ColU[j]),
                      0);
            ASSERT_EQ(std::memcmp(tables.ColV[j], literal::LiteralColV[j], sizeof tables.ColV[j]),
                      0);
        }
        ASSERT_EQ(std::memcmp(tables.FwdU, literal::LiteralFwdU, sizeof tables.FwdU), 0);
        ASSERT_EQ(std::memcmp(tables.FwdV, literal::LiteralFwdV, sizeof tables.FwdV), 0);
        int differ = 0;
        for (int i : NodesToCompare(geometry.NodesU)) {
            for (int j : NodesToCompare(geometry.NodesV)) {
                double x, y;
                LiteralNearestScreenPoint(LiteralNodeU(i), LiteralNodeV(j), &x, &y);
                // Compared as bits: a zero's sign counts too.
                if (std::memcmp(&x, &tables.MapX[i][j], sizeof x) != 0 ||
                    std::memcmp(&y, &tables.MapY[i][j], sizeof y) != 0) {
                    ADD_FAILURE() << "node " << i << "," << j << ": " << tables.MapX[i][j] << ","
                                  << tables.MapY[i][j] << " instead of " << x << "," << y;
                    if (++differ == 5) return;
                }
            }
        }
    }

    // A reference grid of columns x rows laid out as on a 1024 x 768 screen with margin divisor
    // 5, and a geometry.
    void UseGridAndGeometry(int columns, int rows, int nodesU, int nodesV, int cellU, int cellV) {
        literal::SetDistortedCalibration(nodesU, nodesV, cellU, cellV, columns, rows);
    }
};

// What a calibration looks like, apart from its random part.
enum class Shape {
    Plausible,      // a camera's view of the screen, each point off by a few units
    Rough,          // points off by up to a fifth of the screen: folds wherever they cross
    Mirrored,       // the camera upside down and mirrored: both coordinates fall
    Swapped,        // a plausible one with two points exchanged: a fold
    AllAtOnePoint,  // every point seen at the same place
    OneLine,        // every point on one line of v: nothing to tell the rows apart
    RecordLimits,   // the smallest and the largest value a record holds, at random
};

const char* Name(Shape shape) {
    switch (shape) {
        case Shape::Plausible:
            return "plausible";
        case Shape::Rough:
            return "rough";
        case Shape::Mirrored:
            return "mirrored";
        case Shape::Swapped:
            return "swapped";
        case Shape::AllAtOnePoint:
            return "all at one point";
        case Shape::OneLine:
            return "one line";
        case Shape::RecordLimits:
            return "record limits";
    }
    return "?";
}

// The calibration for the reference grid in place (grid.refNx, refNy, RefUnitX, RefUnitY),
// on a sensor of spanU x spanV.
void MakeCalibration(Shape shape, std::mt19937& random, double spanU, double spanV) {
    const int nx = grid.refNx, ny = grid.refNy, n = nx * ny;
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double jitter = shape == Shape::Rough ? 0.2 : 0.01;
    for (int r = 0; r < ny; ++r) {
        for (int c = 0; c < nx; ++c) {
            double x = grid.RefUnitX[c] / 1024.0, y = grid.RefUnitY[r] / 768.0;
            if (shape == Shape::Mirrored) x = 1 - x, y = 1 - y;
            activeCal.UlB[r * nx + c] = spanU * (0.05 + 0.9 * x + jitter * unit(random));
            activeCal.VlB[r * nx + c] = spanV * (0.05 + 0.9 * y + jitter * unit(random));
        }
    }
    std::uniform_int_distribution<int> point(0, n - 1);
    switch (shape) {
        case Shape::Swapped: {
            int k = point(random), m = (k + 1 + point(random) % (n - 1)) % n;
            std::swap(activeCal.UlB[k], activeCal.UlB[m]);
            std::swap(activeCal.VlB[k], activeCal.VlB[m]);
            break;
        }
        case Shape::AllAtOnePoint:
            for (int k = 0; k < n; ++k) activeCal.UlB[k] = spanU / 3, activeCal.VlB[k] = spanV / 2;
            break;
        case Shape::OneLine:
            for (int k = 0; k < n; ++k) activeCal.VlB[k] = spanV * 0.4;
            break;
        case Shape::RecordLimits: {
            // A record stores value x 65 in 16 bits: 0 to 65535 / 65.
            std::bernoulli_distribution high(0.5);
            for (int k = 0; k < n; ++k) {
                activeCal.UlB[k] = high(random) ? 65535 / 65.0 : 0.0;
                activeCal.VlB[k] = high(random) ? 65535 / 65.0 : 0.0;
            }
            break;
        }
        default:
            break;
    }
}

// Every grid of 3 to 7 columns and rows, each with a calibration of every shape in turn.
TEST_F(BuildIdentityTest, RandomFoldedAndDegenerateCalibrationsOnEveryGrid) {
    const Shape shapes[] = {Shape::Plausible,   Shape::Rough,         Shape::Mirrored,
                            Shape::Swapped,     Shape::AllAtOnePoint, Shape::OneLine,
                            Shape::RecordLimits};
    constexpr int kShapes = sizeof shapes / sizeof shapes[0];
    int turn = 0;
    for (int columns = 3; columns <= 7; ++columns) {
        for (int rows = 3; rows <= 7; ++rows, ++turn) {
            // A sensor grid with a little more room than the calibration, so that some nodes
            // lie beyond the screen.
            UseGridAndGeometry(columns, rows, 96, 130, 11, 4);
            Shape shape = shapes[turn % kShapes];
            std::mt19937 random(1000 + turn);
            MakeCalibration(shape, random, 950.0, 480.0);
            SCOPED_TRACE(testing::Message() << columns << " x " << rows << ", " << Name(shape));
            ExpectSameTables();
            if (HasFatalFailure() || HasNonfatalFailure()) return;
        }
    }
}

// The geometries of the sensor types, and every corner of what the product settings accept:
// 2 to 800 nodes along each axis, cells from 1 to the largest int.
TEST_F(BuildIdentityTest, EveryGeometryTheProductSettingsAccept) {
    struct Case {
        int nodesU, nodesV, cellU, cellV;
    };
    const Case cases[] = {
        {250, 250, 3, 3},
        {250, 250, 4, 3},
        {338, 500, 3, 1},
        {338, 350, 3, 2},
        {2, 2, 1, 1},
        {800, 800, 1, 1},
        {2, 800, INT_MAX, 1},
        {800, 2, 1, INT_MAX},
        {800, 2, 2, 1},
        {2, 800, 1, 3},
        {800, 800, INT_MAX, INT_MAX},
    };
    // One calibration of a sensor of 1000 x 500 for all of them: a geometry covers only part of
    // it, or reaches far beyond.
    UseGridAndGeometry(5, 4, 2, 2, 1, 1);
    std::mt19937 random(77);
    MakeCalibration(Shape::Plausible, random, 1000.0, 500.0);
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nodesU << " x " << c.nodesV << " nodes of " << c.cellU
                                        << " x " << c.cellV);
        geometry = {c.nodesU, c.nodesV, c.cellU, c.cellV};
        ExpectSameTables(first);
        first = false;
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    // The smallest and the largest geometry with a calibration that fills exactly their sensor.
    for (const Case& c : {Case{2, 2, 1, 1}, Case{800, 800, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.nodesU << " x " << c.nodesV << " filled");
        UseGridAndGeometry(5, 4, c.nodesU, c.nodesV, c.cellU, c.cellV);
        ExpectSameTables();
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
}

}  // namespace
}  // namespace padlink::test
