// Single and blended parabolas.
#include "tables/interpolation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tables/interpolation_run.h"

namespace padlink::test {
namespace {

const double kNodes[8] = {10.0, 60.0, 200.0, 260.0, 400.0, 555.0, 700.0, 1000.0};
const double kValues[8] = {3.0, -7.0, 40.0, 41.0, 2.5, 300.0, 299.0, 0.0};

TEST(BlendInterpTest, PassesThroughEveryNodeForTwoToEightNodes) {
    for (int n = 2; n <= 8; ++n) {
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(BlendInterp(kNodes, kValues, n, kNodes[k]), kValues[k], 1e-9)
                << n << " nodes, node " << k;
    }
}

TEST(BlendInterpTest, TwoNodesGiveTheLineThreeTheParabolaEvenOutside) {
    EXPECT_DOUBLE_EQ(BlendInterp(kNodes, kValues, 2, 110.0), -17.0);
    // The parabola through (10, 3), (60, -7), (200, 40), far outside on both sides.
    auto parabola = [](double x) {
        return 3.0 * (x - 60) * (x - 200) / ((10.0 - 60) * (10.0 - 200)) +
               -7.0 * (x - 10) * (x - 200) / ((60.0 - 10) * (60.0 - 200)) +
               40.0 * (x - 10) * (x - 60) / ((200.0 - 10) * (200.0 - 60));
    };
    for (double x : {-500.0, 35.0, 130.0, 900.0})
        EXPECT_EQ(BlendInterp(kNodes, kValues, 3, x), parabola(x)) << x;
}

TEST(BlendInterpTest, OuterParabolasAloneBeyondTheSecondNodeFromEitherEnd) {
    for (int n = 4; n <= 8; ++n) {
        for (double x : {-100.0, 10.0, 30.0, 60.0})
            EXPECT_EQ(BlendInterp(kNodes, kValues, n, x), Lagrange3(kNodes, kValues, 0, x));
        for (double x : {kNodes[n - 2], kNodes[n - 2] + 1.0, kNodes[n - 1] + 50.0})
            EXPECT_EQ(BlendInterp(kNodes, kValues, n, x), Lagrange3(kNodes, kValues, n - 3, x));
    }
}

TEST(BlendInterpTest, InnerIntervalsBlendTheParabolasEitherSide) {
    // 230 lies half way between nodes 2 and 3, 215 a quarter of the way: from the left parabola
    // (from node 1) towards the right one (from node 2).
    double left = Lagrange3(kNodes, kValues, 1, 230.0);
    double right = Lagrange3(kNodes, kValues, 2, 230.0);
    EXPECT_EQ(BlendInterp(kNodes, kValues, 8, 230.0), (1 - 0.5) * left + 0.5 * right);
    EXPECT_EQ(BlendInterp(kNodes, kValues, 8, 215.0),
              (1 - 0.25) * Lagrange3(kNodes, kValues, 1, 215.0) +
                  0.25 * Lagrange3(kNodes, kValues, 2, 215.0));
}

// A run of value sets is evaluated four, two and one at a time (the vectors the processor has,
// and the rest); every result must be the bits of the single evaluation, for every kind of plan
// and every length of run, so that the forward tables do not depend on the processor.
TEST(BlendInterpTest, RunsOfValueSetsGiveTheBitsOfSingleEvaluations) {
    constexpr int kLongest = 11;
    // Node t's values along the run: varied, with a not-a-number and an infinity among them.
    double runs[8][kLongest];
    for (int t = 0; t < 8; ++t) {
        for (int i = 0; i < kLongest; ++i) runs[t][i] = kValues[t] * (1.0 + i / 7.0) - i * 3.3;
    }
    runs[2][5] = std::numeric_limits<double>::quiet_NaN();
    runs[1][9] = std::numeric_limits<double>::infinity();
    const double* values[8];
    for (int t = 0; t < 8; ++t) values[t] = runs[t];
    struct Case {
        int n;
        double x;
    };
    // No nodes, one, a line, one parabola, outer parabolas and blends.
    const Case cases[] = {{0, 5.0},   {1, 5.0},   {2, 33.0},  {3, 900.0}, {5, 30.0},
                          {5, 500.0}, {8, 230.0}, {8, 215.0}, {8, 650.0}};
    for (const Case& c : cases) {
        BlendPlan plan = MakeBlendPlan(kNodes, c.n, c.x);
        for (int count = 0; count <= kLongest; ++count) {
            double out[kLongest];
            EvalBlendPlanRun(plan, values, c.n, count, out);
            for (int i = 0; i < count; ++i) {
                double single[8];
                for (int t = 0; t < 8; ++t) single[t] = runs[t][i];
                double expected = EvalBlendPlan(plan, single);
                EXPECT_EQ(std::memcmp(&out[i], &expected, sizeof expected), 0)
                    << c.n << " nodes at " << c.x << ", run of " << count << ", entry " << i << ": "
                    << out[i] << " instead of " << expected;
            }
        }
    }
}

}  // namespace
}  // namespace padlink::test
