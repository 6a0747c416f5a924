// How near a forward prediction lies to a sensor position, as the inverse search measures it.
#pragma once

#include <cmath>

namespace padlink {

// The search's distance between the prediction (fu, fv) and the target (u, v).
inline double SearchDistance(double fu, double fv, double u, double v) {
    return std::fabs(fv - v) + std::fabs(fu - u);
}

// The passes of the coarse-to-fine search: step, and how far around the best position so far it
// reaches along b and along a (the coarse pass covers the whole model).
inline constexpr int kCoarseStep = 50;
inline constexpr int kMiddleStep = 5;
inline constexpr int kMiddleReachB = 100;
inline constexpr int kMiddleReachA = 50;
inline constexpr int kFineStep = 1;
inline constexpr int kFineReachB = 10;
inline constexpr int kFineReachA = 5;
// Where the search starts, and the distance every real candidate has to beat.
inline constexpr int kSearchStartA = 512;
inline constexpr int kSearchStartB = 384;
inline constexpr double kSearchStartDistance = 99999.0;

}  // namespace padlink
