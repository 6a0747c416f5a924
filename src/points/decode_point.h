// Point decoding: from a position payload to a point, raw or mapped to the screen.
#pragma once

#include <optional>

#include "core/point.h"
#include "core/point_payload.h"

namespace padlink {

// Running mode: takes the first usable light, maps it to screen pixels and checks it against
// the screen limits. The screen point; none when no light is usable.
std::optional<Point> DecodePoint(const PointPayload& payload);

// Calibration: the first light in raw sensor coordinates (uA, vA); none when it lies outside
// the sensor's useful range.
std::optional<Point> DecodeCalPoint(const PointPayload& payload);

// Maps a sensor point to screen pixels through MapX, MapY; none when the point's grid cell lies
// outside the filled part of the tables.
std::optional<Point> MapToScreen(Point sensor);

}  // namespace padlink
