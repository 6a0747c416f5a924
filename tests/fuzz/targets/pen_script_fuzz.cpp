// Fuzz target: the simulated sensor's pen scripts. The input is the script's text; a script that
// parses is played by the simulated sensor for a few seconds of its frames, with a host that runs
// its calibrate and unplug steps, and every report it makes is taken.
#include <cstdint>
#include <string>

#include "fuzz/support/require.h"
#include "sim/pen.h"
#include "sim/simulated_sensor.h"

namespace padlink::fuzz {
namespace {

// Frames of the script that are played, at 10 ms each.
constexpr uint64_t kPlayMs = 3000;

// A host whose driver is running every other time it is asked: calibrate steps are asked for
// and end; unplug takes the sensor away.
class AlternatingHost : public sim::PenHost {
  public:
    bool DriverRunning() override { return (++asked_ & 1) == 0; }
    void RequestCalibration(int cols, int rows, int sideSpace) override {
        Require(cols >= 2 && cols <= 8 && rows >= 2 && rows <= 8 && sideSpace >= 1,
                "a script asks for a calibration grid the driver cannot lay out");
    }
    void Unplug() override { unplugged_ = true; }
    bool Unplugged() const { return unplugged_; }

  private:
    unsigned asked_ = 0;
    bool unplugged_ = false;
};

void Play(const sim::PenScript& script) {
    sim::SimOptions options;
    options.script = script;
    options.autoCalibrate = false;
    sim::SimulatedSensor sensor(options);
    AlternatingHost host;
    sensor.World().SetPenHost(&host);
    uint8_t report[9];
    for (uint64_t ms = 0; ms <= kPlayMs && !host.Unplugged(); ++ms) {
        sensor.AdvanceTo(ms);
        while (sensor.PopReport(report)) {
            Require(report[7] >= 1 && report[7] <= 6, "a frame's report counts no payload bytes");
        }
    }
}

}  // namespace
}  // namespace padlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace padlink;
    std::string text(reinterpret_cast<const char*>(data), size);
    sim::PenScript script;
    std::string error;
    if (!sim::ParsePenScript(text, &script, &error)) {
        fuzz::Require(error.rfind("line ", 0) == 0, "a refused script's error names no line");
        return 0;
    }
    fuzz::Play(script);
    return 0;
}
