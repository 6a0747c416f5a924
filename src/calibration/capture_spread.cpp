// The capture spread of a run, through the tables it has just built.
#include "calibration/capture_spread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/debug_print.h"
#include "platform/platform.h"
#include "points/decode_point.h"

namespace padlink {

namespace {

// The mean, the maximum and its target over each target's spread.
SpreadFigures FiguresOf(const std::vector<double>& spreads) {
    SpreadFigures figures;
    // No targets leaves the zero defaults and keeps the division below away from a zero size.
    if (spreads.empty()) return figures;
    double sum = 0.0;
    for (size_t k = 0; k < spreads.size(); ++k) {
        sum += spreads[k];
        // Strictly greater, so the earliest of equal spreads keeps the place: 0.4, 1.2, 1.2 gives
        // max 1.2 at index 1 and a mean of about 0.93.
        if (spreads[k] > figures.max) {
            figures.max = spreads[k];
            figures.maxTarget = static_cast<int>(k);
        }
    }
    figures.mean = sum / static_cast<double>(spreads.size());
    return figures;
}

std::vector<double> SpreadsOf(const CaptureSamples* samples, int n) {
    std::vector<double> spreads;
    for (int k = 0; k < n; ++k) spreads.push_back(SampleSpreadPx(samples[k]));
    return spreads;
}

}  // namespace

double SampleSpreadPx(const CaptureSamples& samples) {
    std::optional<Point> at[kCaptureSamples];
    // This reads the mapping tables as they stand now, so a run must call BuildMaps first;
    // otherwise the spread would be measured through the previous calibration.
    for (int k = 0; k < kCaptureSamples; ++k) at[k] = MapToScreen({samples.u[k], samples.v[k]});
    double widest = 0.0;
    for (int a = 0; a < kCaptureSamples; ++a) {
        for (int b = a + 1; b < kCaptureSamples; ++b) {
            // A pair with an unmapped sample is skipped. One such sample leaves a single pair to
            // measure; two or more leave none, and the result is 0.
            if (!at[a] || !at[b]) continue;
            widest = std::max(widest, std::hypot(at[a]->x - at[b]->x, at[a]->y - at[b]->y));
        }
    }
    return widest;
}

std::string PixelFigure(double px) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", px);
    return text;
}

SpreadFigures CaptureSpread(const CaptureSamples* samples, int n) {
    return FiguresOf(SpreadsOf(samples, n));
}

void ReportCaptureSpread(const CaptureSamples* samples, int n) {
    // Kept here rather than taken from CaptureSpread, because the fact at the end lists each
    // target's own value too.
    const std::vector<double> spreads = SpreadsOf(samples, n);
    const SpreadFigures figures = FiguresOf(spreads);
    DebugPrintf("Capture spread: mean %.2f px, max %.2f px at target %d", figures.mean, figures.max,
                figures.maxTarget + 1);
    std::string each;
    for (size_t k = 0; k < spreads.size(); ++k) {
        if (k > 0) each += ' ';
        each += PixelFigure(spreads[k]);
    }
    Plat().PublishFact("spread-mean", PixelFigure(figures.mean));
    Plat().PublishFact("spread-max", PixelFigure(figures.max));
    // The index counts from 0 and the fact from 1; with n of 0 this still publishes 1.
    Plat().PublishFact("spread-max-target", std::to_string(figures.maxTarget + 1));
    Plat().PublishFact("spread", each);
}

}  // namespace padlink
