// One-dimensional interpolation through calibration points: single and blended parabolas.
#pragma once

namespace padlink {

// The parabola through three nodes, at a fixed position, with everything that does not depend on
// the values worked out once. Evaluating it is the Lagrange formula exactly as written.
struct Parabola {
    double factor[3][2];  // term t: (x - the other two nodes)
    double denominator[3];
};

inline Parabola MakeParabola(const double* nodes, int k, double x) {
    double x0 = nodes[k], x1 = nodes[k + 1], x2 = nodes[k + 2];
    return Parabola{{{x - x1, x - x2}, {x - x0, x - x2}, {x - x0, x - x1}},
                    {(x0 - x1) * (x0 - x2), (x1 - x0) * (x1 - x2), (x2 - x0) * (x2 - x1)}};
}

inline double EvalParabola(const Parabola& p, const double* y) {
    return y[0] * p.factor[0][0] * p.factor[0][1] / p.denominator[0] +
           y[1] * p.factor[1][0] * p.factor[1][1] / p.denominator[1] +
           y[2] * p.factor[2][0] * p.factor[2][1] / p.denominator[2];
}

// BlendInterp over fixed nodes at a fixed position, ready to be evaluated for many value sets.
struct BlendPlan {
    enum Kind { Zero, Single, Line, Parabola1, Blend };
    Kind kind = Zero;
    int k = 0;                    // first node of the first parabola
    double dx = 0.0, span = 0.0;  // line: x - x0 and x1 - x0
    Parabola first{}, second{};   // from node k and from node k + 1
    double w = 0.0, oneMinusW = 0.0;
};

BlendPlan MakeBlendPlan(const double* nodes, int n, double x);

inline double EvalBlendPlan(const BlendPlan& plan, const double* values) {
    switch (plan.kind) {
        case BlendPlan::Zero:
            return 0.0;
        case BlendPlan::Single:
            return values[0];
        case BlendPlan::Line:
            return values[0] + plan.dx * (values[1] - values[0]) / plan.span;
        case BlendPlan::Parabola1:
            return EvalParabola(plan.first, values + plan.k);
        case BlendPlan::Blend:
            break;
    }
    return plan.oneMinusW * EvalParabola(plan.first, values + plan.k) +
           plan.w * EvalParabola(plan.second, values + plan.k + 1);
}

// The parabola through the nodes and values at k, k + 1, k + 2, evaluated at x.
double Lagrange3(const double* nodes, const double* values, int k, double x);

// Interpolation over n ascending nodes: a line for 2, one parabola for 3, and for more the two
// parabolas either side of x's interval blended linearly across it (the outer parabola alone
// beyond the second node from either end).
double BlendInterp(const double* nodes, const double* values, int n, double x);

}  // namespace padlink
