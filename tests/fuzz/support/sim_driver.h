// The driver connected to the simulated sensor in simulated time, for one fuzz input: a fresh
// recording backend and shared block, the driver's state as at the start of a process, and the
// sensor on the wire. The companion's writes are played at every moment.
#pragma once

#include <memory>

#include "app/padlink_dlg.h"
#include "core/share_block.h"
#include "fuzz/support/companion_writes.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_platform.h"
#include "sim/simulated_sensor.h"
#include "support/sensor_wire.h"

namespace padlink::fuzz {

// The screen of the simulated camera, on which the targets are shown.
inline constexpr int kSimScreenW = 1920;
inline constexpr int kSimScreenH = 1080;

// A person who answers each target quickly: short inputs in simulated time.
sim::ResponderTiming QuickResponder();

class SimDriver {
  public:
    // Installs the backend and the block; the sensor is made by Connect.
    SimDriver();
    ~SimDriver();
    SimDriver(const SimDriver&) = delete;
    SimDriver& operator=(const SimDriver&) = delete;

    // A coarse sensor grid that still covers the camera's image of the screen (through
    // Product_Def.dat, as an installation would give it): every build stays short.
    void UseCoarseGeometry();
    // Makes the sensor and puts it on the wire, with `flash` in its memory.
    void Connect(const sim::SimOptions& options, const sim::Flash& flash);
    // From now on the companion's writes are made, one moment at a time.
    void StartCompanion() { companionOn_ = true; }

    FuzzPlatform& Plat() { return *plat_; }
    ShareBlock& Block() { return *block_; }
    sim::SimulatedSensor& Sensor() { return *sensor_; }
    CompanionWrites& Companion() { return companion_; }

  private:
    std::unique_ptr<FuzzPlatform> plat_;
    std::unique_ptr<ShareBlock> block_;
    CompanionWrites companion_;
    bool companionOn_ = false;
    CPadlinkDlg dialog_;
    std::unique_ptr<sim::SimulatedSensor> sensor_;
    std::unique_ptr<test::SensorWire> wire_;
};

// Runs one input of a simulated-time target: the driver ending its process (DriverExit) and an
// input whose simulated time is used up (TimeUsedUp) both end the input quietly.
template <typename Run>
int RunSimulatedInput(const uint8_t* data, size_t size, Run run) {
    FuzzInput in(data, size);
    try {
        run(in);
    } catch (const DriverExit&) {
    } catch (const TimeUsedUp&) {
    }
    return 0;
}

}  // namespace padlink::fuzz
