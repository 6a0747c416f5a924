// Steering a calibration run from outside: the request to stop it and the longest wait at a
// target before the run gives up.
#pragma once

#include <atomic>
#include <cstdint>

namespace padlink {

// Seconds the run waits at one target for the pen before it gives up; 0 waits for as long as
// it takes.
inline constexpr int32_t kDefaultCalTargetTimeout = 60;

// A check on a grid of its own has 1 to 10 cells along each side: what padlinkctl check accepts
// and what the driver takes from outside.
inline constexpr int kMinCheckCells = 1;
inline constexpr int kMaxCheckCells = 10;
inline constexpr bool CheckCellsFit(int columns, int rows) {
    return columns >= kMinCheckCells && columns <= kMaxCheckCells && rows >= kMinCheckCells &&
           rows <= kMaxCheckCells;
}

struct RunControl {
    // Seconds of the wait at one target (--cal-target-timeout).
    std::atomic<int32_t> CalTargetTimeout{kDefaultCalTargetTimeout};
    // Set by a cancel that came while a run was going on; the run takes it at its next step and
    // clears it when it has ended, whichever way.
    std::atomic<bool> stopAsked{false};
    // A check asked for and not taken yet, with its grid of cells (0: the calibration's own).
    std::atomic<bool> checkAsked{false};
    std::atomic<int32_t> checkColumns{0};
    std::atomic<int32_t> checkRows{0};
    // The number of the last calibration run and of the last check taken (run_numbers.h).
    std::atomic<int32_t> runNumber{0};
    std::atomic<int32_t> checkNumber{0};

    // Back to the values at process start.
    void Reset() {
        CalTargetTimeout = kDefaultCalTargetTimeout;
        stopAsked = false;
        checkAsked = false;
        checkColumns = 0;
        checkRows = 0;
        runNumber = 0;
        checkNumber = 0;
    }
};
extern RunControl runControl;

// A cancel from the person at the screen (the user-interface thread). During a run it asks the
// run to stop and go back to the calibration of before; outside one it only says so.
void AskRunToStop();
// A check of the calibration, asked for by the person (the user-interface thread): the pen at
// the centres of `columns` x `rows` cells over the calibrated area (0 x 0: the cells between
// the calibration's own targets). Taken by the next report while the driver runs; otherwise,
// and for a grid that is neither 0 x 0 nor within CheckCellsFit, it only says why not.
void AskForCheck(int columns, int rows);
// Whether the run in progress has been asked to stop.
bool RunStopAsked();
// The run has ended: a cancel that came too late to stop it is forgotten.
void ForgetStopRequest();

}  // namespace padlink
