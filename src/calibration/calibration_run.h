// The calibration run: the thread that teaches the driver where the screen lies in the image.
#pragma once

namespace padlink {

// The calibration thread's entry; started by the report dispatch, which has claimed the command
// channel for it (TryClaimChannel). The run releases the channel when it is done.
void CalibrationRun(void* unused);

}  // namespace padlink
