// What padlinkctl asks of the driver beyond the shared block, as signals to its pid: SIGUSR1
// cancels a calibration run or a check, SIGUSR2 asks for a check.
#pragma once

#include <string>

#include "ctl/ctl_context.h"
#include "platform/linux/status_file.h"

namespace padlink {

// The published facts of the running driver (its status file); false when it has none, or when
// the process that the file names is not this user's running driver (it does not hold the
// driver's instance lock): the file is then left from a driver that ended.
// `problem`, when given, then says why for a person.
bool ReadDriverFacts(const CtlContext& ctx, PublishedStatus* status,
                     std::string* problem = nullptr);

// Sends the driver the cancel of its calibration run. False, with `problem` set for a person,
// when there is no running driver to send it to. Nothing is sent to a process that is not
// proven to be this user's running driver.
bool SendRunCancel(const CtlContext& ctx, std::string* problem);

// Asks the driver for a check on `columns` x `rows` cells (0 x 0: the cells between the
// calibration's targets); the grid travels as the signal's value, columns * 256 + rows.
bool SendCheckRequest(const CtlContext& ctx, int columns, int rows, std::string* problem);

}  // namespace padlink
