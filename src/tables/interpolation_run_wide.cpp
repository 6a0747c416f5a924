// The interpolation over runs of value sets four at a time, with 256-bit vectors chosen at run
// time.
//
// Only the functions of this file are compiled for those vectors, and only after the processor
// has been asked whether it has them; nothing here is shared with other files (no inline
// function of a header is called), so no code for them can stand in for another file's. Windows
// builds leave them out: their compiler does not keep 32-byte stack slots aligned.
#include "tables/interpolation_run_wide.h"

#include <cstring>

namespace padlink {

#if (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32) && defined(__GNUC__)

namespace {

typedef double Quad __attribute__((vector_size(32)));

#define PADLINK_WIDE __attribute__((target("avx2")))

PADLINK_WIDE Quad LoadQuad(const double* from) {
    Quad quad;
    std::memcpy(&quad, from, sizeof quad);
    return quad;
}

PADLINK_WIDE void StoreQuad(double* to, Quad quad) {
    std::memcpy(to, &quad, sizeof quad);
}

// The Lagrange formula for four value sets, the values of node t at y[t] + i to y[t] + i + 3.
PADLINK_WIDE Quad EvalParabolaQuad(const Parabola& p, const double* const* y, int i) {
    return LoadQuad(y[0] + i) * p.factor[0][0] * p.factor[0][1] / p.denominator[0] +
           LoadQuad(y[1] + i) * p.factor[1][0] * p.factor[1][1] / p.denominator[1] +
           LoadQuad(y[2] + i) * p.factor[2][0] * p.factor[2][1] / p.denominator[2];
}

PADLINK_WIDE Quad EvalQuad(const BlendPlan& plan, const double* const* values, int i) {
    switch (plan.kind) {
        case BlendPlan::Zero:
            return Quad{0.0, 0.0, 0.0, 0.0};
        case BlendPlan::Single:
            return LoadQuad(values[0] + i);
        case BlendPlan::Line: {
            Quad v0 = LoadQuad(values[0] + i);
            return v0 + plan.dx * (LoadQuad(values[1] + i) - v0) / plan.span;
        }
        case BlendPlan::Parabola1:
            return EvalParabolaQuad(plan.first, values + plan.k, i);
        case BlendPlan::Blend:
            break;
    }
    return plan.oneMinusW * EvalParabolaQuad(plan.first, values + plan.k, i) +
           plan.w * EvalParabolaQuad(plan.second, values + plan.k + 1, i);
}

PADLINK_WIDE int EvalRunQuads(const BlendPlan& plan, const double* const* values, int count,
                              double* out) {
    int i = 0;
    for (; i + 4 <= count; i += 4) StoreQuad(out + i, EvalQuad(plan, values, i));
    return i;
}

bool HaveWideVectors() {
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}

}  // namespace

int EvalBlendPlanRunWide(const BlendPlan& plan, const double* const* values, int count,
                         double* out) {
    return HaveWideVectors() ? EvalRunQuads(plan, values, count, out) : 0;
}

#else

int EvalBlendPlanRunWide(const BlendPlan&, const double* const*, int, double*) {
    return 0;
}

#endif

}  // namespace padlink
