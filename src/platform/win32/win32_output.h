// Where the Windows backend's lines for the person go: standard error when someone reads it,
// else the Event Log.
#pragma once

#include "platform/platform.h"

namespace padlink {

// The event source of the driver's lines and the one message of its message table ("%1").
inline constexpr const char* kEventSource = "Padlink";
inline constexpr unsigned long kEventMessageId = 1;

// True when standard error leads somewhere: a console (the parent's, attached at start) or a
// file or pipe the driver was started with. A program started from Explorer or at login has
// none.
bool StandardErrorIsRead();

// One event of the source "Padlink" with `text`, of the type that `level` says.
void ReportToEventLog(Notice level, const char* text);

}  // namespace padlink
