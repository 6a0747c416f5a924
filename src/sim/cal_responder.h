// The person at the screen during a calibration run: touches each target the driver shows.
//
// Told: the host calls ShowTarget(x, y) when a target appears (from the companion's calibration
// message or from a drawn circle); the pen then lifts for a few frames, touches the target for
// a few frames with a little tremor, and lifts again.
// Untold (auto): while nobody has called ShowTarget, the responder notices a calibration run
// in the commands the sensor is given (the fully open window of the light check, the camera
// restore after it, then 'r') and taps the reference grid's targets in order, at the pace of
// the driver's run. The grid is that of the stored calibration record when it holds a valid
// one, else the driver's fallback 4 x 3 with margin divisor 5, unless one is set.
#pragma once

#include <mutex>
#include <vector>

#include "sim/firmware.h"
#include "sim/pen.h"
#include "sim/sensor_blocks.h"

namespace padlink::sim {

struct ResponderTiming {
    int liftFrames = 5;    // away from the screen after a target appears
    int touchFrames = 15;  // on the target
    double jitterPx = 1.0;
    // Told: lift and touch again, over and over, until the next target or the end of the
    // targets, so that a driver that is late at a target still finds the pen there.
    bool repeatTold = false;
    // Untold pace: away this long after the run's 'r', then per target on it for autoTouch
    // frames out of every autoPeriod frames.
    int autoLeadFrames = 30;
    int autoTouchFrames = 35;
    int autoPeriodFrames = 70;
};

struct CalGrid {
    int cols = 4;
    int rows = 3;
    int sideSpace = 5;
};

// The pixel positions of the reference targets of `grid` on a screen, row by row.
std::vector<PenState> GridTargets(const CalGrid& grid, int screenW, int screenH);
// The grid a stored record describes; false when the record holds none the driver accepts.
bool GridOfRecord(const CalRecordBytes& record, CalGrid* grid);

class CalResponder {
  public:
    CalResponder(int screenW, int screenH, const ResponderTiming& timing = {});

    // A target appears at screen pixel (x, y). Safe from any thread.
    void ShowTarget(double x, double y);
    // The targets are over (all taken, or the run ended): the pen leaves the screen.
    void EndTargets();
    // Untold mode on or off (on at the start; the first ShowTarget turns it off).
    void SetAuto(bool on);
    // Fixes the untold grid instead of learning it from the stored record.
    void SetGrid(const CalGrid& grid);
    // The stored record changed (or was loaded): the untold grid follows it unless one is fixed.
    void LearnRecord(const CalRecordBytes& record);

    // Commands the firmware carried out (the untold mode watches them).
    void OnEvent(const FirmwareEvent& event);
    // The pen for the next frame while a target is being answered; false when the responder
    // leaves the pen alone.
    bool NextFrame(PenState* state);

  private:
    enum class Watch { Idle, WindowOpen, Restored };

    std::mutex mutex_;
    int screenW_;
    int screenH_;
    ResponderTiming timing_;
    Jitter jitter_;

    // Told answer in progress: frames left before the touch, frames of touch left.
    int liftLeft_ = 0;
    int touchLeft_ = 0;
    double targetX_ = 0.0;
    double targetY_ = 0.0;
    bool told_ = false;  // a told target is being answered (with repeatTold: until the next)

    bool auto_ = true;
    bool gridFixed_ = false;
    CalGrid grid_;
    Watch watch_ = Watch::Idle;
    int registerWrites_ = 0;
    std::vector<PenState> autoTargets_;  // empty when no untold run is in progress
    long autoFrame_ = 0;
};

}  // namespace padlink::sim
