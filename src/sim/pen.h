// The scripted pen: touches, drags, holds, taps and lifts at screen positions, frame by frame.
//
// A script has one command per line (or several separated by ';'), '#' starts a comment.
// Positions are screen pixels, durations are sensor frames (10 ms each while the sensor runs):
//   touch X Y FRAMES          the pen on the screen at (X, Y)
//   hold X Y FRAMES           the same, with the small tremor of a hand held still
//   drag X1 Y1 X2 Y2 FRAMES   the pen on the screen moving evenly from (X1, Y1) to (X2, Y2)
//   tap X Y [FRAMES]          on the screen for FRAMES (default 3), then off for as long
//   lift FRAMES               the pen away from the screen
//   wait FRAMES               the pen stays as it is (on the screen where it was, or away)
//   calibrate COLSxROWS [SIDESPACE]
//                             once the driver runs, asks it for a calibration run on that grid
//                             (margin divisor SIDESPACE, default 5) as the companion would, and
//                             waits, away from the screen, until the driver runs again
//   unplug                    the sensor is taken away (last command)
//   repeat                    starts the script again from its first command (last command)
// After its last command the pen stays away from the screen. calibrate and unplug need a host
// that can do them (the simulated sensor inside padlink); without one they pass at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace padlink::sim {

struct PenState {
    bool present = false;
    double x = 0.0;
    double y = 0.0;
};

struct PenStep {
    enum Kind { Touch, Hold, Drag, Tap, Lift, Wait, Calibrate, Unplug };
    Kind kind = Lift;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    int frames = 1;
    // Calibrate: the grid asked for.
    int cols = 0, rows = 0, sideSpace = 0;
};

struct PenScript {
    std::vector<PenStep> steps;
    bool repeat = false;
};

// Parses `text`; on a bad script returns false with `error` saying the line and what was wrong
// (e.g. "line 3: drag needs X1 Y1 X2 Y2 FRAMES").
bool ParsePenScript(const std::string& text, PenScript* script, std::string* error);

// A small deterministic source of jitter (the hand's tremor, sensor noise), the same on every run.
class Jitter {
  public:
    explicit Jitter(uint32_t seed = 0x2545F491u) : state_(seed ? seed : 1u) {}
    // Uniform in [-amount, amount].
    double Next(double amount);

  private:
    uint32_t state_;
};

// What a script asks of the program around the sensor: the simulation inside the driver plays
// the companion and the cable. Called from inside Pen::Next, on the sensor's clock.
class PenHost {
  public:
    virtual ~PenHost() = default;
    // True while the driver runs: started up, no calibration asked for or in progress.
    virtual bool DriverRunning() = 0;
    // Asks the driver for a calibration run on a grid of cols x rows, as the companion would.
    virtual void RequestCalibration(int cols, int rows, int sideSpace) = 0;
    // The sensor is taken away: from now on it can no longer be read.
    virtual void Unplug() = 0;
};

// Plays a script, one state per frame.
class Pen {
  public:
    explicit Pen(PenScript script = {});
    // The host of calibrate and unplug; null (the default) lets them pass at once.
    void SetHost(PenHost* host) { host_ = host; }
    PenState Next();
    bool Done() const { return step_ >= script_.steps.size(); }

  private:
    // Plays a calibrate or unplug step; false while the step goes on.
    bool HostStepDone(const PenStep& step);

    PenScript script_;
    PenHost* host_ = nullptr;
    bool requested_ = false;  // the calibration of the current step was asked for
    size_t step_ = 0;
    int frame_ = 0;  // frame within the step
    PenState last_;
    Jitter tremor_;
};

}  // namespace padlink::sim
