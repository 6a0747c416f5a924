// The text of the driver's status file, the same on every system: what padlinkctl shows beside
// the shared block, for facts that the block has no field for. Where the file lies and how it is
// written and read safely is each system's own (status_file.h on Linux, win32_status.cpp).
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

std::string FormatStatusFile(const PublishedStatus& status);
// False when the text has no pid line. A line's carriage return (a file written on Windows) is
// not part of its value.
bool ParseStatusFile(const std::string& text, PublishedStatus* status);

}  // namespace padlink
