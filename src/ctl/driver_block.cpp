// Opening the driver's shared block for padlinkctl.
#include "ctl/driver_block.h"

#include "platform/linux/linux_platform.h"

namespace padlink {

ShareBlock* OpenDriverBlock(const CtlContext& ctx) {
    return static_cast<ShareBlock*>(
        ctx.plat.OpenSectionSilently(ctx.sectionName.c_str(), kShareBlockSize));
}

bool DriverStillThere(const CtlContext& ctx, const ShareBlock* block) {
    return ctx.plat.SectionHeldByOthers(block);
}

void SayNotRunning(const CtlContext& ctx) {
    const std::string refusal = SectionRefusal(ctx.sectionName.c_str());
    if (!refusal.empty()) {
        ctx.err << "padlinkctl: " << refusal << "\n";
        return;
    }
    ctx.err << "padlinkctl: the driver is not running (no shared block \""
            << SectionShmName(ctx.sectionName.c_str()) << "\")\n";
}

}  // namespace padlink
