// How the driver's process ends, for the service manager and for scripts. The user unit reads
// these numbers from here when it is configured: never restarted after the ones that a restart
// cannot mend, and "no sensor" counted as a clean end.
#pragma once

namespace padlink::exit_code {

inline constexpr int kOk = 0;              // asked to stop, or the sensor went away
inline constexpr int kFailed = 1;          // any failure without a code of its own
inline constexpr int kBadCommandLine = 2;  // an option the driver does not know or cannot use
inline constexpr int kNoSensor = 3;        // no device with the ids of HW.txt
inline constexpr int kNoAccess = 4;        // the sensor is there, but may not be opened
inline constexpr int kCannotConnect = 5;   // the sensor's connection cannot be made
inline constexpr int kSilentSensor = 6;    // the sensor did not answer in time
inline constexpr int kUnknownType = 7;     // the sensor's type cannot be identified
inline constexpr int kBadSettings = 8;     // a settings file that cannot be used
inline constexpr int kNoDisplay = 9;       // the X display that pointer input needs is not there

}  // namespace padlink::exit_code
