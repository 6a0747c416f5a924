// One run of the real driver on a private X screen: padlink-sim over TCP as the sensor, padlink
// with the XTest pointer, both started fresh with their own folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace padlink::test {

// The screen of the X server and of the camera the simulated sensor looks at.
inline constexpr int kScreenW = 1024;
inline constexpr int kScreenH = 768;

struct SessionSettings {
    int holdMode = 0;         // HW.txt's HoldMode
    std::string penScript;    // the pen's script; empty: the pen stays away
    std::string flashFile;    // the sensor's flash across sessions; empty: blank, in memory only
    bool heldAtStart = true;  // the sensor starts held, so the pen's script begins with the
                              // driver's first Run, at the end of its start-up
    std::vector<std::string> driverArgs;  // more options for the driver, e.g. --output
};

// Writes a flash file whose record holds the calibration that a perfect 4 × 3 run (side space 5)
// would store for the simulated camera on the kScreenW × kScreenH screen: a sensor calibrated
// earlier. False with `error` set when the file cannot be written.
bool WriteCalibratedFlash(const std::string& path, std::string* error);

class DesktopSession {
  public:
    DesktopSession() = default;
    ~DesktopSession() { Stop(); }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Starts the sensor and the driver on $DISPLAY and waits until the driver runs (DriverState
    // 9) stand alone. False with `error` saying what went wrong.
    bool Start(const SessionSettings& settings, std::string* error);
    // Ends the driver (as a stop signal would) and then the sensor.
    void Stop();

    // The folder of this session: settings, trace, outputs.
    const std::string& Dir() const { return dir_; }
    std::string Trace() const;
    // What went on, for a failing test's message: the end of the trace and the outputs.
    std::string Report() const;

  private:
    std::string dir_;
    std::unique_ptr<ChildProcess> sim_;
    std::unique_ptr<ChildProcess> driver_;
};

// The shared block's DriverState now; 0 when there is no block.
int32_t DriverStateNow();
// Polls DriverState until it equals `state`; false after `timeoutMs`.
bool WaitForDriverState(int32_t state, int timeoutMs);
// Asks the running driver for a calibration run of `columns` × `rows` with margin divisor
// `sideSpace`, as the companion does: grid fields first, CalibF last, without the block's lock.
bool RequestCalibration(int columns, int rows, int sideSpace);

}  // namespace padlink::test
