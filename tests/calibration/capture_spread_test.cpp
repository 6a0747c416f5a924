// The capture spread: the samples of each target mapped through the tables the run built, and
// the figures the run reports and publishes.
#include "calibration/capture_spread.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calibration_run_fixture.h"

namespace padlink::test {
namespace {

class CaptureSpreadTest : public CalibrationRunTest {
  protected:
    // Three samples where the camera sees the pen at these pixels.
    CaptureSamples SamplesAt(const std::vector<Target>& pixels) {
        CaptureSamples samples;
        for (int k = 0; k < kCaptureSamples; ++k)
            sensor_->World().Cam().ToSensor(pixels[k].x, pixels[k].y, &samples.u[k], &samples.v[k]);
        return samples;
    }
};

TEST_F(CaptureSpreadTest, ARunReportsTheSpreadOfEveryTargetsSamples) {
    Run({});
    ExpectBackToRunning();
    // The person's hand trembles by up to a pixel: no target's samples lie far apart.
    const std::string line = "Capture spread: mean ";
    bool said = false;
    for (const std::string& debug : Debug()) said = said || debug.rfind(line, 0) == 0;
    EXPECT_TRUE(said);
    EXPECT_LT(std::stod(plat().Fact("spread-max")), 3.0);
    EXPECT_LE(std::stod(plat().Fact("spread-mean")), std::stod(plat().Fact("spread-max")));
    std::istringstream each(plat().Fact("spread"));
    std::vector<double> spreads;
    for (double s = 0; each >> s;) spreads.push_back(s);
    ASSERT_EQ(spreads.size(), 12u);
    const int worst = std::stoi(plat().Fact("spread-max-target"));
    ASSERT_GE(worst, 1);
    EXPECT_EQ(spreads[worst - 1], std::stod(plat().Fact("spread-max")));
}

struct SpreadCase {
    const char* name;
    std::vector<Target> pixels;
    double spreadPx;
};

class SampleSpreadTest : public CaptureSpreadTest,
                         public ::testing::WithParamInterface<SpreadCase> {};

// The widest distance between two samples, in pixels of the screen.
TEST_P(SampleSpreadTest, IsTheWidestDistanceBetweenTwoSamplesOnTheScreen) {
    Run({});
    EXPECT_NEAR(SampleSpreadPx(SamplesAt(GetParam().pixels)), GetParam().spreadPx, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleSpreadTest,
    ::testing::Values(
        SpreadCase{"Still", {{500, 500}, {500, 500}, {500, 500}}, 0.0},
        SpreadCase{"OneSampleTwentyPixelsOff", {{500, 500}, {500, 500}, {520, 500}}, 20.0},
        SpreadCase{"ADiagonalShake", {{1200, 300}, {1203, 304}, {1200, 300}}, 5.0},
        SpreadCase{"TheWidestPairCounts", {{800, 700}, {806, 700}, {800, 692}}, 10.0}),
    CaseName<SpreadCase>);

// One shaky capture among steady ones stands out and is named.
TEST_F(CaptureSpreadTest, AShakyCaptureIsTheOneNamed) {
    Run({});
    std::vector<CaptureSamples> samples;
    for (int k = 0; k < 12; ++k) samples.push_back(SamplesAt({{300, 300}, {301, 300}, {300, 301}}));
    samples[6] = SamplesAt({{900, 500}, {920, 500}, {900, 500}});
    const SpreadFigures figures = CaptureSpread(samples.data(), 12);
    EXPECT_EQ(figures.maxTarget, 6);
    EXPECT_NEAR(figures.max, 20.0, 0.5);
    EXPECT_LT(figures.mean, 3.0);
    ReportCaptureSpread(samples.data(), 12);
    EXPECT_EQ(plat().Fact("spread-max-target"), "7");
}

}  // namespace
}  // namespace padlink::test
