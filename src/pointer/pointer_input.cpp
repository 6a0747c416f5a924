// The entry of pointer output, picking the pointer mode per report.
#include "pointer/pointer_input.h"

#include "core/share_block.h"
#include "pointer/basic_pointer.h"
#include "pointer/hold_pointer.h"
#include "pointer/signk_pointer.h"

namespace padlink {

void PointerInput(int present) {
    // The companion may change the selection at any time: read it afresh for every report.
    if (ShareLoad(lpShare->SignKMode) != 0) {
        SignKPointer(present);
    } else if (ShareLoad(lpShare->HoldMode) != 0) {
        HoldPointer(present);
    } else {
        BasicPointer(present);
    }
}

}  // namespace padlink
