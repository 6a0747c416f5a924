// The entry of pointer output, picking the pointer mode per report.
#include "pointer/pointer_input.h"

#include "core/share_block.h"
#include "pointer/basic_pointer.h"
#include "pointer/hold_pointer.h"
#include "pointer/signk_pointer.h"

namespace padlink {

void PointerInput(std::optional<Point> point) {
    // The companion may change the selection at any time: read it afresh for every report.
    if (ShareLoad(lpShare->SignKMode) != 0) {
        SignKPointer(point);
    } else if (ShareLoad(lpShare->HoldMode) != 0) {
        HoldPointer(point);
    } else {
        BasicPointer(point);
    }
}

void ReleasePointerButtons() {
    // Every mode, not only the selected one: each keeps its state across a change of selection.
    // A lift for the default mode also releases the button of a touch the gesture mode passes
    // through; the taps the gesture mode holds back are dropped.
    BasicPointer(std::nullopt);
    EndHoldContact();
    ResetSignKPointer();
}

}  // namespace padlink
