// E4Config.txt: replacement bytes for the first thirteen bytes of the sensor's E4 block.
#pragma once

#include <cstdint>

namespace padlink {

// Reads E4Config.txt from the working folder into bytes 0 to 12 of the 64-byte `block`.
// Returns 1 when the file was read, 0 when it is absent ("No E4 file"; block unchanged).
// Bytes whose numbers the file does not give keep their contents.
int ReadE4Config(uint8_t block[64]);

}  // namespace padlink
