// One interpolation plan evaluated over a run of value sets, two at a time.
#pragma once

#include "tables/interpolation.h"

namespace padlink {

// out[i] = EvalBlendPlan(plan, {values[0][i], ... values[n - 1][i]}) for i < count: the values of
// node t lie contiguous from values[t]. Every result is bit for bit the one EvalBlendPlan gives.
void EvalBlendPlanRun(const BlendPlan& plan, const double* const* values, int n, int count,
                      double* out);

}  // namespace padlink
