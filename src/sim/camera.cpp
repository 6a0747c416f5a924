// The simulated sensor's camera: where a point of the screen appears in the sensor's image.
#include "sim/camera.h"

namespace padlink::sim {

// Corners are taken in the order (0,0), (1,0), (1,1), (0,1). A parallelogram needs no perspective
// term and takes the early return. The default corners give su = 170 - 690 + 720 - 140 = 60, so
// they take the projective branch.
Camera::Camera(const CameraConfig& config) : config_(config) {
    // The projective map of the unit square (0,0), (1,0), (1,1), (0,1) onto the four corners.
    const double* u = config_.cornerU;
    const double* v = config_.cornerV;
    const double su = u[0] - u[1] + u[2] - u[3];
    const double sv = v[0] - v[1] + v[2] - v[3];
    if (su == 0.0 && sv == 0.0) {
        a_ = u[1] - u[0];
        b_ = u[2] - u[1];
        c_ = u[0];
        d_ = v[1] - v[0];
        e_ = v[2] - v[1];
        f_ = v[0];
        g_ = 0.0;
        h_ = 0.0;
        return;
    }
    const double du1 = u[1] - u[2];
    const double du2 = u[3] - u[2];
    const double dv1 = v[1] - v[2];
    const double dv2 = v[3] - v[2];
    const double det = du1 * dv2 - du2 * dv1;
    // g and h are solved so that (1,1) lands on the third corner, which needs the second, third
    // and fourth corners not to lie on one line, or det is zero. With the defaults det is -217500,
    // g is 0 and h is about -0.103.
    g_ = (su * dv2 - du2 * sv) / det;
    h_ = (du1 * sv - su * dv1) / det;
    a_ = u[1] - u[0] + g_ * u[1];
    b_ = u[3] - u[0] + h_ * u[3];
    c_ = u[0];
    d_ = v[1] - v[0] + g_ * v[1];
    e_ = v[3] - v[0] + h_ * v[3];
    f_ = v[0];
}

void Camera::ToSensor(double x, double y, double* u, double* v) const {
    const double s = x / config_.screenW;
    const double t = y / config_.screenH;
    const double w = g_ * s + h_ * t + 1.0;
    const double pu = (a_ * s + b_ * t + c_) / w;
    const double pv = (d_ * s + e_ * t + f_) / w;
    const double ru = (pu - config_.centreU) / config_.radius;
    const double rv = (pv - config_.centreV) / config_.radius;
    // The distortion is applied after the projection and leaves the centre where it is. At
    // distance `radius` the default factor is 0.94.
    const double factor = 1.0 + config_.barrel * (ru * ru + rv * rv);
    *u = config_.centreU + (pu - config_.centreU) * factor;
    *v = config_.centreV + (pv - config_.centreV) * factor;
}

}  // namespace padlink::sim
