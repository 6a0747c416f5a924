// Connects a simulated sensor to the driver in simulated time: the driver's output reports go to
// the sensor through the recording backend's HID service, and every millisecond of simulated time
// the sensor's reports are read by the reader's read step into the report dispatch.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "app/padlink_dlg.h"
#include "platform/recording/recording_platform.h"
#include "sim/sim_sensor.h"

namespace padlink::test {

class SensorWire : public FakeHidDevice {
  public:
    // Lists the sensor under the configured ids, opens it, starts the 15 ms send timer and hands
    // the timer to `dialog`.
    SensorWire(RecordingPlatform& plat, sim::SimSensor& sensor, CPadlinkDlg& dialog);
    // Plays the reader's way out and closes the sensor.
    ~SensorWire() override;
    SensorWire(const SensorWire&) = delete;
    SensorWire& operator=(const SensorWire&) = delete;

    // Every later write fails.
    void FailWrites() { failWrites_ = true; }
    int Writes() const { return writes_; }

    HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) override;
    bool Write(const uint8_t report[9]) override;

  private:
    void OnTime(uint64_t nowMs);

    RecordingPlatform& plat_;
    sim::SimSensor& sensor_;
    int hook_ = 0;
    bool inHook_ = false;
    bool gotReport_ = false;
    bool failWrites_ = false;
    int writes_ = 0;
};

// A sensor that answers what a test tells it to: each command byte it receives goes to `onByte`,
// which may queue reply bytes; queued bytes leave as reports of up to six payload bytes, one
// report per millisecond, starting one millisecond after they were queued.
class ScriptedSensor : public sim::SimSensor {
  public:
    std::function<void(ScriptedSensor&, uint8_t)> onByte;
    // Every command byte received, in order.
    std::vector<uint8_t> received;

    void Reply(std::vector<uint8_t> bytes);
    // A whole report as the sensor would send it (count and payload given by the test).
    void SendReport(const uint8_t report[9]);

    void HostWrite(const uint8_t report[9]) override;
    void AdvanceTo(uint64_t nowMs) override;
    bool PopReport(uint8_t report[9]) override;

  private:
    uint64_t now_ = 0;
    uint64_t nextDue_ = 0;
    std::deque<uint8_t> pending_;
    std::deque<sim::Report> ready_;
};

}  // namespace padlink::test
