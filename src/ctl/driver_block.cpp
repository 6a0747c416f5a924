// Opening the driver's shared block for padlinkctl.
#include "ctl/driver_block.h"

#include "platform/linux/linux_platform.h"

namespace padlink {

namespace {

// padlinkctl on Linux runs over the Linux backend (padlinkctl_main.cpp, the tests' fixtures and
// the fuzz target), which keeps the views it mapped and can tell who else holds them.
LinuxPlatform& Backend(const CtlContext& ctx) {
    return static_cast<LinuxPlatform&>(ctx.plat);
}

}  // namespace

ShareBlock* OpenDriverBlock(const CtlContext& ctx) {
    return static_cast<ShareBlock*>(
        Backend(ctx).OpenSectionSilently(ctx.sectionName.c_str(), kShareBlockSize));
}

bool DriverStillThere(const CtlContext& ctx, const ShareBlock* block) {
    return Backend(ctx).SectionHeldByOthers(block);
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
