// The backend of the machine the program runs on, built from the program's options.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace padlink {

// A sensor simulated inside this process (--simulate), served by the backend as its HID device.
// The program makes it; the backend only moves reports. Reads and writes come from different
// threads.
class InProcessSensor {
  public:
    virtual ~InProcessSensor() = default;
    // True once the pen script has pulled the cable: the device is gone.
    virtual bool Unplugged() = 0;
    // The next input report of the sensor as of now; false when there is none yet.
    virtual bool Pop(uint8_t report[9]) = 0;
    // One output report to the sensor.
    virtual void Write(const uint8_t report[9]) = 0;
    // A calibration target was drawn at screen pixel (x, y): the simulated person sees it.
    virtual void ShowTarget(int x, int y) = 0;
};

// Makes the in-process sensor once the backend knows the screen, whose size the sensor's camera
// looks at. Null when the sensor cannot be made (its pen script is unusable): no sensor is found.
using InProcessSensorFactory =
    std::function<std::shared_ptr<InProcessSensor>(int screenW, int screenH)>;

struct NativeOptions {
    std::string configDir;             // stands for the folder of the executable when not empty
    std::string sensor = "hid";        // "hid", "tcp:HOST:PORT" or "sim"
    std::string simulateScript;        // pen script of the in-process simulated sensor
    InProcessSensorFactory simulated;  // makes that sensor ("sim")
    std::string pointer = "auto";
    std::string output;    // the monitor the sensor's screen is on; empty: the primary one
    bool verbose = false;  // debug lines on standard error too, not only in the trace
};

// Implemented once per operating system, beside that system's backend. Null when the options
// ask for something this system's backend does not have (the message says what).
std::unique_ptr<Platform> CreateNativePlatform(const NativeOptions& options, std::string* error);

// Runs a task of this system's own that the command line asked for instead of the driver
// (CommandLine::systemTask); returns the program's exit code, with `message` for the person
// (said on standard output on success, else on standard error).
int RunSystemTask(const std::string& task, std::string* message);

}  // namespace padlink
