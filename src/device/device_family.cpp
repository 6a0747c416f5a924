// Which family the connected sensor belongs to, from the type it reported.
#include "app/share_block.h"
#include "device/device_ops.h"

namespace padlink {

bool IsMiraFamily() { return (ShareLoad(lpShare->Type) & 0xF0) < 0x30; }

}  // namespace padlink
