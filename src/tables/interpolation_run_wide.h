// The interpolation over runs of value sets four at a time, where the processor offers it.
#pragma once

#include "tables/interpolation.h"

namespace padlink {

// Evaluates the first results of EvalBlendPlanRun four at a time with the processor's 256-bit
// vectors when it has them (AVX2), and returns how many it wrote: a multiple of four, or 0 where
// there are no such vectors. Each lane does exactly the scalar operations in the same order, with
// no fused multiply-add, so the results are the same bits.
int EvalBlendPlanRunWide(const BlendPlan& plan, const double* const* values, int count,
                         double* out);

}  // namespace padlink
