// The capture spread of a run, through the tables it has just built.
#include "calibration/capture_spread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/current_point.h"
#include "core/debug_print.h"
#include "platform/platform.h"
#include "points/decode_point.h"

namespace padlink {

namespace {

struct Pixel {
    double x, y;
    bool mapped;
};

// The sample through the tables. The current point is borrowed for the mapping and given back:
// pointer output is idle during the run, but the point is its.
Pixel MapSample(double u, double v) {
    const CurrentPoint saved = current;
    current.PointX = u;
    current.PointY = v;
    Pixel p{0.0, 0.0, MapPoint() == 1};
    p.x = current.PointX;
    p.y = current.PointY;
    current = saved;
    return p;
}

std::string Figure(double px) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", px);
    return text;
}

}  // namespace

double SampleSpreadPx(const CaptureSamples& samples) {
    Pixel at[kCaptureSamples];
    for (int k = 0; k < kCaptureSamples; ++k) at[k] = MapSample(samples.u[k], samples.v[k]);
    double widest = 0.0;
    for (int a = 0; a < kCaptureSamples; ++a) {
        for (int b = a + 1; b < kCaptureSamples; ++b) {
            if (!at[a].mapped || !at[b].mapped) continue;
            widest = std::max(widest, std::hypot(at[a].x - at[b].x, at[a].y - at[b].y));
        }
    }
    return widest;
}

SpreadFigures CaptureSpread(const CaptureSamples* samples, int n) {
    SpreadFigures figures;
    if (n <= 0) return figures;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const double spread = SampleSpreadPx(samples[k]);
        sum += spread;
        if (spread > figures.max) {
            figures.max = spread;
            figures.maxTarget = k;
        }
    }
    figures.mean = sum / n;
    return figures;
}

void ReportCaptureSpread(const CaptureSamples* samples, int n) {
    const SpreadFigures figures = CaptureSpread(samples, n);
    DebugPrintf("Capture spread: mean %.2f px, max %.2f px at target %d", figures.mean, figures.max,
                figures.maxTarget + 1);
    std::string each;
    for (int k = 0; k < n; ++k) {
        if (k > 0) each += ' ';
        each += Figure(SampleSpreadPx(samples[k]));
    }
    Plat().PublishFact("spread-mean", Figure(figures.mean));
    Plat().PublishFact("spread-max", Figure(figures.max));
    Plat().PublishFact("spread-max-target", std::to_string(figures.maxTarget + 1));
    Plat().PublishFact("spread", each);
}

}  // namespace padlink
