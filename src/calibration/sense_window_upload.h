// The sensing window: the rows of each image column the sensor reports, from the boundary table.
#pragma once

#include <cstdint>

namespace padlink {

// Uploads the sensing window built from the sensing boundary table; 1 when the sensor accepts.
// The table is scaled and amended in place on the way.
int SBD0();

// Builds the 640-byte sensing-window block from the boundary table, scaling and amending the
// table in place.
void BuildSenseBlock(bool mira, uint8_t block[640]);

}  // namespace padlink
