// One interpolation plan evaluated over a run of value sets, four or two at a time.
//
// The forward model divides a dozen times per position, and divisions dominate its cost; the
// processor divides two doubles in one instruction as fast as one, and four with 256-bit vectors
// where it has them (interpolation_run_wide.cpp). Each lane does exactly the operations of
// EvalBlendPlan, in the same order and with no contraction, so the results are the same bits.
#include "tables/interpolation_run.h"

#include <cstring>

#include "tables/interpolation_run_wide.h"
#include "tables/reference_grid.h"

namespace padlink {

namespace {

typedef double Pair __attribute__((vector_size(16)));

Pair LoadPair(const double* from) {
    Pair pair;
    std::memcpy(&pair, from, sizeof pair);
    return pair;
}

void StorePair(double* to, Pair pair) {
    std::memcpy(to, &pair, sizeof pair);
}

// EvalParabola for two value sets, the values of node t at y[t] and y[t] + 1.
Pair EvalParabolaPair(const Parabola& p, const double* const* y, int i) {
    return LoadPair(y[0] + i) * p.factor[0][0] * p.factor[0][1] / p.denominator[0] +
           LoadPair(y[1] + i) * p.factor[1][0] * p.factor[1][1] / p.denominator[1] +
           LoadPair(y[2] + i) * p.factor[2][0] * p.factor[2][1] / p.denominator[2];
}

Pair EvalPair(const BlendPlan& plan, const double* const* values, int i) {
    switch (plan.kind) {
        case BlendPlan::Zero:
            return Pair{0.0, 0.0};
        case BlendPlan::Single:
            return LoadPair(values[0] + i);
        case BlendPlan::Line: {
            Pair v0 = LoadPair(values[0] + i);
            return v0 + plan.dx * (LoadPair(values[1] + i) - v0) / plan.span;
        }
        case BlendPlan::Parabola1:
            return EvalParabolaPair(plan.first, values + plan.k, i);
        case BlendPlan::Blend:
            break;
    }
    return plan.oneMinusW * EvalParabolaPair(plan.first, values + plan.k, i) +
           plan.w * EvalParabolaPair(plan.second, values + plan.k + 1, i);
}

}  // namespace

void EvalBlendPlanRun(const BlendPlan& plan, const double* const* values, int n, int count,
                      double* out) {
    int i = EvalBlendPlanRunWide(plan, values, count, out);
    for (; i + 2 <= count; i += 2) StorePair(out + i, EvalPair(plan, values, i));
    if (i < count) {
        double last[kMaxRefN];
        for (int t = 0; t < n && t < kMaxRefN; ++t) last[t] = values[t][i];
        out[i] = EvalBlendPlan(plan, last);
    }
}

}  // namespace padlink
