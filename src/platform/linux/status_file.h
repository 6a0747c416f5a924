// The driver's status file in the user's runtime folder: what padlinkctl shows beside the
// shared block, for facts that the block has no field for.
#pragma once

#include <string>

#include "platform/published_status.h"

namespace padlink {

// padlink.status in the user's runtime folder; empty when there is no runtime folder.
std::string StatusFilePath();

// Replaces the file at `path` at once (written beside it, then renamed over it), so that a
// reader sees the old file or the new one, never half of one.
bool WriteStatusFile(const std::string& path, const PublishedStatus& status);
// False when the file is missing, unreadable, not a plain file of this user (a link, a FIFO),
// larger than kMaxStatusFileBytes or not in the format.
bool ReadStatusFile(const std::string& path, PublishedStatus* status);

// True while the process that wrote `status` is this user's running driver: the process that
// holds the driver's instance lock at `lockPath` (a file that a driver killed or crashed leaves
// behind names a process that holds nothing, or one that has taken over its pid).
bool StatusWriterRuns(const PublishedStatus& status, const std::string& lockPath);

}  // namespace padlink
