// The user's runtime folder, where the calibration window's socket, the instance lock and the
// driver's status file live.
#pragma once

#include <string>

namespace padlink {

// The user's runtime folder, without a trailing slash: $XDG_RUNTIME_DIR when it names a folder
// this user may write, else the private folder "/tmp/padlink-<uid>". Empty when that private
// folder cannot be had; `problem`, when given, then says why, for a person.
std::string RuntimeDir(std::string* problem = nullptr);

// The private folder "padlink-<uid>" inside `parent`: made with mode 0700 when missing, and
// taken only when it is a folder (not a link) of this user that no one else may enter. Empty,
// with `problem` set when given, for anything else: another user can put nothing into it then.
std::string PrivateRuntimeDir(const std::string& parent, std::string* problem = nullptr);

}  // namespace padlink
