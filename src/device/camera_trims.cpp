// Storage of the camera trims.
#include "device/camera_setup.h"

namespace padlink {

int32_t dG = 0;
int32_t dRow = 0;
int32_t dCol = 0;

}  // namespace padlink
