// Which family the connected sensor belongs to, from the type it reported.
#include "app/share_block.h"
#include "device/device_ops.h"
#include "device/firmware_constants.h"

namespace padlink {

bool IsMiraFamily() {
    return fw::IsMiraType(ShareLoad(lpShare->Type));
}

}  // namespace padlink
