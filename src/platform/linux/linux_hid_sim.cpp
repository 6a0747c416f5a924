// The simulated sensor inside this process, driven in real time.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/linux/linux_hid.h"
#include "sim/simulated_sensor.h"

namespace padlink::linuxhid {

namespace {

constexpr const char* kSimPath = "sim:sensor";

// The sensor and its clock; reads and writes come from different threads.
class SimDevice {
  public:
    explicit SimDevice(const sim::SimOptions& options)
        : sensor_(options), start_(std::chrono::steady_clock::now()) {}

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
};

class SimLink : public HidLink {
  public:
    explicit SimLink(std::shared_ptr<SimDevice> device) : device_(std::move(device)) {}

    // Looks for a report every millisecond until the wait is over.
    HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) override {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (device_->Pop(report)) return HidReadResult::Report;
            if (std::chrono::steady_clock::now() >= deadline) return HidReadResult::Timeout;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    bool Write(const uint8_t report[9]) override {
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
        if (device_ == nullptr) return {};
        return {{kSimPath, vendorId, productId}};
    }

    std::unique_ptr<HidLink> Open(const std::string& path, HidAccess) override {
        if (device_ == nullptr || path != kSimPath) return nullptr;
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

std::unique_ptr<HidTransport> MakeSimTransport(const std::string& scriptFile) {
    sim::SimOptions options;
    if (!scriptFile.empty() && !LoadScript(scriptFile, &options.script)) {
        return std::make_unique<SimTransport>(nullptr);  // no sensor to be found
    }
    return std::make_unique<SimTransport>(std::make_shared<SimDevice>(options));
}

}  // namespace padlink::linuxhid
