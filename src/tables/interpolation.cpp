// Single and blended parabolas through calibration points.
#include "tables/interpolation.h"

namespace padlink {

// Chooses a formula from the node count and from where x falls, and works out in advance all that
// does not depend on the values. BlendInterp makes such a plan and evaluates it at once, while
// Lagrange3 uses one parabola directly.
BlendPlan MakeBlendPlan(const double* nodes, int n, double x) {
    BlendPlan plan;
    if (n <= 0) return plan;
    // A single node has no spacing to interpolate over; it stands for a constant.
    if (n == 1) {
        plan.kind = BlendPlan::Single;
        return plan;
    }
    if (n == 2) {
        plan.kind = BlendPlan::Line;
        plan.dx = x - nodes[0];
        plan.span = nodes[1] - nodes[0];
        return plan;
    }
    if (n == 3 || x <= nodes[1]) {
        plan.kind = BlendPlan::Parabola1;
        plan.k = 0;
    } else if (x >= nodes[n - 2]) {
        plan.kind = BlendPlan::Parabola1;
        plan.k = n - 3;
    } else {
        // k ends at the node that closes x's interval: for nodes 0, 10, 20, 30, 40 and x = 25 it
        // stops at 3, so the parabolas start at nodes 1 and 2 and w is 0.5.
        int k = 2;
        while (k < n - 2 && !(x <= nodes[k])) ++k;
        plan.kind = BlendPlan::Blend;
        plan.k = k - 2;
        plan.second = MakeParabola(nodes, k - 1, x);
        plan.w = (x - nodes[k - 1]) / (nodes[k] - nodes[k - 1]);
        plan.oneMinusW = 1 - plan.w;
    }
    plan.first = MakeParabola(nodes, plan.k, x);
    return plan;
}

double Lagrange3(const double* nodes, const double* values, int k, double x) {
    return EvalParabola(MakeParabola(nodes, k, x), values + k);
}

double BlendInterp(const double* nodes, const double* values, int n, double x) {
    return EvalBlendPlan(MakeBlendPlan(nodes, n, x), values);
}

}  // namespace padlink
