// The padlinkctl commands. Each takes the arguments after its name and returns the exit code.
#pragma once

#include <string>
#include <vector>

#include "ctl/ctl_context.h"

namespace padlink {

using CtlArgList = std::vector<std::string>;

int StatusCommand(const CtlContext& ctx, const CtlArgList& args);
int CalibrateCommand(const CtlContext& ctx, const CtlArgList& args);
int TargetsCommand(const CtlContext& ctx, const CtlArgList& args);
int WatchCommand(const CtlContext& ctx, const CtlArgList& args);
int CheckCommand(const CtlContext& ctx, const CtlArgList& args);

// Says what was wrong and how to get help, to standard error; returns kExitUsage.
int UsageError(const CtlContext& ctx, const char* command, const std::string& problem);

}  // namespace padlink
