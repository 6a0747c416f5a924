// Which family the connected sensor belongs to, from the type it reported.
#include "core/device_family.h"

#include "core/firmware_constants.h"
#include "core/share_block.h"

namespace padlink {

bool IsMiraFamily() {
    return fw::IsMiraType(ShareLoad(lpShare->Type));
}

}  // namespace padlink
