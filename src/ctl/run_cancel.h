// The cancel of a calibration run, sent to the driver as SIGUSR1.
#pragma once

#include <string>

#include "ctl/ctl_context.h"
#include "platform/linux/status_file.h"

namespace padlink {

// The published facts of the running driver (its status file); false when it has none or the
// driver that wrote it has gone.
bool ReadDriverFacts(const CtlContext& ctx, PublishedStatus* status);

// Sends the driver the cancel of its calibration run. False, with `problem` set for a person,
// when there is no running driver to send it to.
bool SendRunCancel(const CtlContext& ctx, std::string* problem);

}  // namespace padlink
