// The shared status block as this process sees it.
#include "core/share_block.h"

namespace padlink {

ShareBlock* lpShare = nullptr;

}  // namespace padlink
