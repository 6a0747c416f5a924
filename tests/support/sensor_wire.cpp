// A simulated sensor wired to the driver in simulated time.
#include "support/sensor_wire.h"

#include <algorithm>

#include "app/report_dispatch.h"
#include "hid/sensor_link.h"
#include "settings/hw_settings.h"

namespace padlink::test {

namespace {
// Runs the driver against a simulated sensor without threads or real waiting. Each time step moves
// the sensor forward, then lets the driver's read step drain the reports that are ready, while
// driver writes go straight to the sensor. ScriptedSensor is a sensor whose answers are queued by
// the test and released as simulated time passes.
constexpr uint16_t kVendor = 0x1A2B;
constexpr uint16_t kProduct = 0x3C4D;
}  // namespace

SensorWire::SensorWire(RecordingPlatform& plat, sim::SimSensor& sensor, CPadlinkDlg& dialog)
    : plat_(plat), sensor_(sensor) {
    hw.vendorID = kVendor;
    hw.productID = kProduct;
    // The device is listed under the ids just put in hw, and before OpenSensor looks for it.
    plat_.AddHidDevice({"sim-sensor", kVendor, kProduct}, this);
    OpenSensor(SensorReportSink, &dialog);
    UiHandlers ui;
    ui.context = &dialog;
    ui.onTimer = [](void* context) { static_cast<CPadlinkDlg*>(context)->SendTick(); };
    plat_.RunUiLoop(ui);
    plat_.StartSendTimer(15);
    hook_ = plat_.AddTimeHook([this](uint64_t nowMs) { OnTime(nowMs); });
    plat_.ClearEvents();  // tests look at what happens once the sensor is connected
}

SensorWire::~SensorWire() {
    // The hook holds `this`, so it goes first and no time step can call into a half-closed wire.
    plat_.RemoveTimeHook(hook_);
    plat_.StopSendTimer();
    LeaveReader();
    CloseSensor();
}

void SensorWire::OnTime(uint64_t nowMs) {
    // A sleep inside the dispatch (pointer output) must not read the next report early.
    if (inHook_) return;
    inHook_ = true;
    sensor_.AdvanceTo(nowMs);
    do {
        // Read sets this flag again when it delivers a report, so the loop ends at the first step
        // that gets none.
        gotReport_ = false;
        ReadStep();
    } while (gotReport_);
    inHook_ = false;
}

HidReadResult SensorWire::Read(uint8_t report[9], uint32_t) {
    gotReport_ = sensor_.PopReport(report);
    // An empty queue reports a timeout at once, because only the time hook moves simulated time.
    return gotReport_ ? HidReadResult::Report : HidReadResult::Timeout;
}

bool SensorWire::Write(const uint8_t report[9]) {
    // Failed writes count too.
    ++writes_;
    if (failWrites_) return false;
    sensor_.HostWrite(report);
    return true;
}

void ScriptedSensor::Reply(std::vector<uint8_t> bytes) {
    // Bytes added to a waiting queue keep its schedule; only an empty queue starts a new one.
    if (pending_.empty()) nextDue_ = now_ + 1;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

void ScriptedSensor::SendReport(const uint8_t report[9]) {
    sim::Report r;
    std::copy(report, report + 9, r.begin());
    ready_.push_back(r);
}

void ScriptedSensor::HostWrite(const uint8_t report[9]) {
    // At most three command bytes are taken, even if the count byte says more.
    int count = std::min<int>(report[1], 3);
    for (int i = 0; i < count; ++i) {
        // Stored before the callback, so onByte already finds this byte in `received`.
        received.push_back(report[2 + i]);
        if (onByte) onByte(*this, report[2 + i]);
    }
}

void ScriptedSensor::AdvanceTo(uint64_t nowMs) {
    now_ = nowMs;
    // Eight bytes queued at 100 leave as six due at 101 and two due at 102; a jump straight to 105
    // releases both reports.
    while (!pending_.empty() && nextDue_ <= now_) {
        sim::Report r{};
        int n = static_cast<int>(std::min<size_t>(pending_.size(), 6));
        for (int i = 0; i < n; ++i) {
            r[1 + i] = pending_.front();
            pending_.pop_front();
        }
        r[7] = static_cast<uint8_t>(n);
        ready_.push_back(r);
        ++nextDue_;
    }
}

bool ScriptedSensor::PopReport(uint8_t report[9]) {
    if (ready_.empty()) return false;
    std::copy(ready_.front().begin(), ready_.front().end(), report);
    ready_.pop_front();
    return true;
}

}  // namespace padlink::test
