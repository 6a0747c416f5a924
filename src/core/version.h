// The programs' version, and the driver text whose behaviour they carry. The debug record keeps
// that text in its banner line ("Debug information. Glidex system. ------- GlidexHID_V2.2.0.6
// -------- ."), which readers of old records know; `--version` names both, so that nobody has
// to wonder which of the two numbers is this program's.
#pragma once

namespace padlink {

inline constexpr const char* kVersion = "1.0.0";
inline constexpr const char* kBannerDriverText = "GlidexHID_V2.2.0.6";

}  // namespace padlink
