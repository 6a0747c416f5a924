// The driver's shared block as padlinkctl sees it: opened, never created.
#pragma once

#include "core/share_block.h"
#include "ctl/ctl_context.h"

namespace padlink {

// The driver's block, or null when the driver is not running: no section, or one that no live
// process holds any more, or one that is not this user's own (which is never used).
// padlinkctl never creates the section, so that a driver started later still runs as it would
// without a companion.
ShareBlock* OpenDriverBlock(const CtlContext& ctx);

// False once the driver has gone: nobody but padlinkctl holds the block any longer.
bool DriverStillThere(const CtlContext& ctx, const ShareBlock* block);

// The text for a driver that is not running, to standard error; for a block that is there but
// not this user's own, why it is not used.
void SayNotRunning(const CtlContext& ctx);

}  // namespace padlink
