// Opening the driver's shared block for padlinkctl.
#include "ctl/driver_block.h"

namespace padlink {

ShareBlock* OpenDriverBlock(const CtlContext& ctx) {
    return static_cast<ShareBlock*>(ctx.plat.OpenSection(ctx.sectionName.c_str(), kShareBlockSize));
}

bool DriverStillThere(const ShareBlock* block) {
    return SectionHeldByOthers(block);
}

void SayNotRunning(const CtlContext& ctx) {
    ctx.err << "padlinkctl: the driver is not running (no shared block \""
            << SectionShmName(ctx.sectionName.c_str()) << "\")\n";
}

}  // namespace padlink
