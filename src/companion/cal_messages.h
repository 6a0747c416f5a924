// The calibration window's messages: one window message number, and the wParam codes of a run's
// notices, which carry lParam 0. Every other message of a run is a target at (wParam, lParam).
// The driver sends them; padlinkctl targets and padlink-sim's window read them.
#pragma once

namespace padlink {

inline constexpr int kCalMessage = 3034;
inline constexpr int kCalStart = 4;        // the run begins
inline constexpr int kCalTargetsDone = 7;  // every target has its capture
inline constexpr int kCalStored = 5;       // the run is over: the targets may go

}  // namespace padlink
