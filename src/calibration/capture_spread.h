// The capture spread: how far apart, in screen pixels through the new tables, the samples lay
// that made each target's mean. The run's own targets say nothing of its accuracy (the tables
// pass through them by construction); a target whose samples lay far apart names a capture that
// went wrong: a shaky pen, or a reflection.
#pragma once

#include <string>

#include "tables/cal_record.h"

namespace padlink {

inline constexpr int kCaptureSamples = 3;

// The sensor positions whose mean became one target's calibration point.
struct CaptureSamples {
    double u[kCaptureSamples] = {};
    double v[kCaptureSamples] = {};
};

struct SpreadFigures {
    double mean = 0.0;  // over the targets, in pixels
    double max = 0.0;
    int maxTarget = 0;  // the target with the largest spread, from 0 in the run's order
};

// The largest distance in pixels between two of the samples, each mapped through the mapping
// tables; a sample outside the tables counts at the mean of the others.
double SampleSpreadPx(const CaptureSamples& samples);
// A distance in pixels as the debug lines and the facts write it: "0.42".
std::string PixelFigure(double px);
// The figures over the first `n` targets' samples.
SpreadFigures CaptureSpread(const CaptureSamples* samples, int n);
// Says the figures in a debug line and publishes them as facts: spread-mean, spread-max,
// spread-max-target (from 1) and spread (every target's, in pixels, in order).
void ReportCaptureSpread(const CaptureSamples* samples, int n);

}  // namespace padlink
