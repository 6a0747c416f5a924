// The simulated sensor's camera: where a point of the screen appears in the sensor's image.
#pragma once

namespace padlink::sim {

struct CameraConfig {
    int screenW = 1920;
    int screenH = 1080;
    // Sensor positions (u, v) of the screen's corners as a perfect lens would show them: top left,
    // top right, bottom right, bottom left. The default is a camera below and off the screen's
    // axis: the top edge appears about 10 % shorter than the bottom edge.
    double cornerU[4] = {170.0, 690.0, 720.0, 140.0};
    double cornerV[4] = {95.0, 95.0, 470.0, 470.0};
    // Radial lens distortion about (centreU, centreV): a point at distance r moves to
    // r * (1 + barrel * (r / radius)^2). Negative is barrel distortion; the default bows the
    // screen's edges outward by about 1 % of the screen's size in the image.
    double barrel = -0.06;
    double centreU = 430.0;
    double centreV = 282.0;
    double radius = 400.0;
};

class Camera {
  public:
    explicit Camera(const CameraConfig& config = {});

    // The sensor position (u, v) of screen pixel (x, y). Points off the screen map as well, by
    // the same projection.
    void ToSensor(double x, double y, double* u, double* v) const;

    const CameraConfig& Config() const { return config_; }

  private:
    CameraConfig config_;
    // Projection of the unit square onto the corner quadrilateral: (s, t) -> (u, v) =
    // ((a s + b t + c) / (g s + h t + 1), (d s + e t + f) / (g s + h t + 1)).
    double a_, b_, c_, d_, e_, f_, g_, h_;
};

}  // namespace padlink::sim
