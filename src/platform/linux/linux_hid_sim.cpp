// The simulated sensor inside this process, driven in real time. Here the simulation also plays
// the people and programs around the sensor: the companion that asks for a calibration, the
// person who touches each target the driver draws, the hand that pulls the cable.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/share_block.h"
#include "app/system_state.h"
#include "platform/linux/linux_hid.h"
#include "sim/demo_script.h"
#include "sim/simulated_sensor.h"

namespace padlink::linuxhid {

namespace {

constexpr const char* kSimPath = "sim:sensor";

// The sensor and its clock; reads and writes come from different threads. It is also the host
// of the pen script's calibrate and unplug, which run inside its clock (under its lock).
class SimDevice : public sim::PenHost {
  public:
    explicit SimDevice(const sim::SimOptions& options)
        : sensor_(options), start_(std::chrono::steady_clock::now()) {
        sensor_.World().SetPenHost(this);
    }

    bool Unplugged() const { return unplugged_.load(); }

    // A target drawn on the screen: the person at the screen sees it.
    void ShowTarget(int x, int y) { sensor_.Responder().ShowTarget(x, y); }

    // This process's own running flag rather than the block's DriverState, which another
    // driver that opened the same block would write too. The dispatch clears the flag before it
    // clears CalibF, so a request never looks done before its run has begun.
    bool DriverRunning() override {
        return lpShare != nullptr && SystemRunning.load() == 1 && ShareLoad(lpShare->CalibF) == 0;
    }

    // As the companion asks: the grid first, the request last.
    void RequestCalibration(int cols, int rows, int sideSpace) override {
        if (lpShare == nullptr) return;
        ShareStore(lpShare->refNx, cols);
        ShareStore(lpShare->refNy, rows);
        ShareStore(lpShare->sideSpace, sideSpace);
        std::atomic_ref<int32_t>(lpShare->CalibF).store(1, std::memory_order_release);
    }

    void Unplug() override { unplugged_.store(true); }

    bool Pop(uint8_t report[9]) {
        std::lock_guard<std::mutex> lock(mutex_);
        sensor_.AdvanceTo(NowMs());
        return sensor_.PopReport(report);
    }

    void Write(const uint8_t report[9]) {
        std::lock_guard<std::mutex> lock(mutex_);
        sensor_.AdvanceTo(NowMs());
        sensor_.HostWrite(report);
    }

  private:
    uint64_t NowMs() const {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start_)
                                         .count());
    }

    std::mutex mutex_;
    sim::SimulatedSensor sensor_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<bool> unplugged_{false};
};

// The simulated device made last: the one whose person looks at the screen.
std::mutex gLiveMutex;
std::weak_ptr<SimDevice> gLive;

class SimLink : public HidLink {
  public:
    explicit SimLink(std::shared_ptr<SimDevice> device) : device_(std::move(device)) {}

    // Looks for a report every millisecond until the wait is over; a sensor taken away fails
    // its reads as a pulled cable does.
    HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) override {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (device_->Unplugged()) return HidReadResult::Failed;
            if (device_->Pop(report)) return HidReadResult::Report;
            if (std::chrono::steady_clock::now() >= deadline) return HidReadResult::Timeout;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    bool Write(const uint8_t report[9]) override {
        if (device_->Unplugged()) return false;
        device_->Write(report);
        return true;
    }

  private:
    std::shared_ptr<SimDevice> device_;
};

class SimTransport : public HidTransport {
  public:
    explicit SimTransport(std::shared_ptr<SimDevice> device) : device_(std::move(device)) {}

    std::vector<HidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override {
        if (device_ == nullptr || device_->Unplugged()) return {};
        return {{kSimPath, vendorId, productId}};
    }

    std::unique_ptr<HidLink> Open(const std::string& path, HidAccess) override {
        if (device_ == nullptr || device_->Unplugged() || path != kSimPath) return nullptr;
        return std::make_unique<SimLink>(device_);
    }

  private:
    std::shared_ptr<SimDevice> device_;
};

// The pen script from its file; false (with a message on standard error) when it is unusable.
bool LoadScript(const std::string& path, sim::PenScript* script) {
    std::ifstream in(path);
    std::string error;
    if (!in) {
        error = "cannot open " + path;
    } else {
        std::stringstream text;
        text << in.rdbuf();
        if (sim::ParsePenScript(text.str(), script, &error)) return true;
    }
    std::fprintf(stderr, "padlink: simulated sensor: %s\n", error.c_str());
    return false;
}

}  // namespace

std::unique_ptr<HidTransport> MakeSimTransport(const std::string& scriptFile, int screenW,
                                               int screenH) {
    sim::SimOptions options;
    // The camera looks at the screen the driver calibrates against.
    options.camera.screenW = screenW;
    options.camera.screenH = screenH;
    if (scriptFile.empty()) {
        std::string error;
        sim::ParsePenScript(sim::DemoPenScript(screenW, screenH), &options.script, &error);
    } else if (!LoadScript(scriptFile, &options.script)) {
        return std::make_unique<SimTransport>(nullptr);  // no sensor to be found
    }
    auto device = std::make_shared<SimDevice>(options);
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        gLive = device;
    }
    return std::make_unique<SimTransport>(device);
}

void SimTargetShown(int x, int y) {
    std::shared_ptr<SimDevice> device;
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        device = gLive.lock();
    }
    if (device != nullptr) device->ShowTarget(x, y);
}

}  // namespace padlink::linuxhid
