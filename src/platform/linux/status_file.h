// The driver's status file in the user's runtime folder: what padlinkctl shows beside the
// shared block, for facts that the block has no field for.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace padlink {

// One "key value" line each, keys in this order; a reader skips keys it does not know:
//   pid 1234
//   settings /home/me/.config/padlink      (one line per settings folder, in search order)
//   working-folder /home/me/.config/padlink
// then the facts the driver has published, one "key value" line each, in the order they were
// first published:
//   calibration valid
struct PublishedStatus {
    long pid = 0;
    std::vector<std::string> settingsFolders;
    std::string workingFolder;
    std::vector<std::pair<std::string, std::string>> facts;

    // The value of the fact `key`; empty when there is none.
    std::string Fact(const std::string& key) const;
    // Sets the fact `key` (appended when new); an empty value removes it.
    void SetFact(const std::string& key, const std::string& value);
};

// The most a status file may hold; a larger one is not the driver's.
inline constexpr size_t kMaxStatusFileBytes = 256 * 1024;

// padlink.status in the user's runtime folder; empty when there is no runtime folder.
std::string StatusFilePath();

std::string FormatStatusFile(const PublishedStatus& status);
// False when the text has no pid line.
bool ParseStatusFile(const std::string& text, PublishedStatus* status);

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
