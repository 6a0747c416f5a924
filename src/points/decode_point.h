// Point decoding: from a position payload to the current point, raw or mapped to the screen.
#pragma once

#include "core/point_payload.h"

namespace padlink {

// Running mode: takes the first usable light, maps it to screen pixels and checks it against
// the screen limits. 1 with the point in PointX, PointY; 0 when no light is usable.
int DecodePoint(const PointPayload& payload);

// Calibration: the first light in raw sensor coordinates. 1 with uA, vA in PointX, PointY; 0
// (current point unchanged) when it lies outside the sensor's useful range.
int DecodeCalPoint(const PointPayload& payload);

// Maps PointX, PointY from sensor coordinates to screen pixels through MapX, MapY. Returns 0 and
// leaves them unchanged when the point's grid cell lies outside the filled part of the tables.
int MapPoint();
// The same mapping of the sensor point (u, v) into (*x, *y), without the current point; false,
// with *x and *y unchanged, outside the filled part of the tables.
bool MapSensorPoint(double u, double v, double* x, double* y);

}  // namespace padlink
