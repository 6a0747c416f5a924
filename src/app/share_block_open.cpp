// Opening or creating the shared status block at the start of the driver.
#include "app/share_block_open.h"

#include "app/driver_mode.h"
#include "core/driver_end.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "feedback/tones.h"
#include "platform/platform.h"

namespace padlink {

void OpenOrCreateShareBlock() {
    Platform& plat = Plat();
    void* view = plat.OpenSection(kShareBlockName, kShareBlockSize);
    if (view != nullptr) {
        plat.DebugOut("USB: Data file ok.");
        sys.StandAlone = 0;
    } else {
        plat.DebugOut("Kestrel: can't open data file!");
        plat.DebugOut("Kestrel: lpShare=NULL");
        ToneOrWait(300, 800);
        plat.DebugOut("GlidexHID running stand alone!");
        view = plat.CreateSection(kShareBlockName, kShareBlockSize);
        // A backend that finds the block made in the meantime gives none: the companion started
        // between the open and the create, and its block is the one to use.
        void* companion =
            view == nullptr ? plat.OpenSection(kShareBlockName, kShareBlockSize) : nullptr;
        if (companion != nullptr) {
            plat.DebugOut("USB: Data file ok.");
            sys.StandAlone = 0;
            lpShare = static_cast<ShareBlock*>(companion);
            ModeBlockReady();
            return;
        }
        if (view == nullptr) {
            // Every part of the driver writes through lpShare; without a block it cannot run.
            plat.DebugOut("Kestrel: cannot create the shared data block, exit!");
            EndDriver(EndReason::NoSharedBlock);
        }
        sys.StandAlone = 1;
    }
    lpShare = static_cast<ShareBlock*>(view);
    ModeBlockReady();
}

}  // namespace padlink
