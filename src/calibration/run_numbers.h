// The numbers of calibration runs and checks, published for padlinkctl so that whoever asked
// for one waits for the outcome of that one, not of one before or after it.
//
// Runs and checks are counted apart, from 1 since the driver started. When one is taken its
// number is published ("run-number" or "check-number"), with the number of the last one ended
// withdrawn first; a check's figures and outcome of the check before are withdrawn too. Its
// outcome ("last-run" or "last-check", and a check's figures) is published as it ends, and its
// number as ended ("last-run-number" or "last-check-number") last, just before the driver runs
// again. So a reader that finds "last-run-number N" in the status file finds run N's "last-run"
// beside it, and the run going on is the one whose number has not ended.
#pragma once

#include <cstdint>

namespace padlink {

// A calibration run is taken: it gets the next run number.
void NumberNewRun();
// The run going on has published its outcome and is about to run again.
void PublishRunEnded();

// A check is taken: it gets the next check number, and the last check's results go.
void NumberNewCheck();
// The check going on has published its results or why it stopped, and is about to run again.
void PublishCheckEnded();

}  // namespace padlink
