// The driver's shared block as padlinkctl sees it: opened, never created.
#pragma once

#include "core/share_block.h"
#include "ctl/ctl_context.h"

namespace padlink {

// The driver's block, or null when the driver is not running: no section, or one that no live
// process holds any more. padlinkctl never creates the section, so that a driver started later
// still runs as it would without a companion.
ShareBlock* OpenDriverBlock(const CtlContext& ctx);

// False once the driver has gone: nobody but padlinkctl holds the block any longer.
bool DriverStillThere(const ShareBlock* block);

// The text for a driver that is not running, to standard error.
void SayNotRunning(const CtlContext& ctx);

}  // namespace padlink
