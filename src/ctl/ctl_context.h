// What every padlinkctl command works with: the platform, the section, the output and Ctrl-C.
#pragma once

#include <atomic>
#include <ostream>
#include <string>

#include "core/share_block.h"
#include "platform/platform.h"

namespace padlink {

// Exit codes that scripts can rely on; every command's --help lists the ones it uses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNotRunning = 1;  // driver not running, stopped, calibration failed
inline constexpr int kExitUsage = 2;       // bad command line or refused value
inline constexpr int kExitGaveUp = 3;      // stopped waiting: time-out or Ctrl-C
inline constexpr int kExitWindowBusy = 4;  // "SCWCAL_WINDOW" cannot be served
inline constexpr int kExitTooLate = 5;     // a cancel came after the run had stored its record

// The driver's instance lock is named after its program, "padlink".
inline constexpr const char* kDriverInstanceName = "padlink";

struct CtlContext {
    CtlContext(Platform& platform, std::ostream& output, std::ostream& errors)
        : plat(platform), out(output), err(errors) {}

    Platform& plat;
    std::ostream& out;
    std::ostream& err;
    // The driver's section; the program itself always uses the driver's one name.
    std::string sectionName = kShareBlockName;
    // Set from outside (Ctrl-C) to end a command that waits.
    const std::atomic<bool>* stop = nullptr;
    // Standard output is a terminal: watch redraws its line in place, cut to `columns` (0: no
    // limit) so that it never wraps.
    bool terminal = false;
    int columns = 0;
    // Where the calibration window is served; empty: "SCWCAL_WINDOW" in the runtime folder.
    std::string calWindowPath;
    // The driver's status file; empty: padlink.status in the runtime folder.
    std::string statusFilePath;
    // The driver's instance lock; empty: padlink.lock in the runtime folder.
    std::string instanceLockPath;
    // X display of the target window; empty: $DISPLAY.
    std::string display;

    bool Stopped() const { return stop != nullptr && stop->load(); }
    // The status file and the instance lock in use.
    std::string StatusPath() const;
    std::string LockPath() const;
    // Sleeps `ms`, in small steps so that Ctrl-C is seen quickly; false when it came.
    bool Nap(int ms) const;
    // Whether `seconds` (0: no limit) have passed since `startMs` on this context's clock.
    bool WaitedFor(uint64_t startMs, long seconds) const;
};

}  // namespace padlink
