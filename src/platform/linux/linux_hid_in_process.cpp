// The sensor simulated inside this process, served as a HID device: reads poll it in real time,
// writes go straight to it, and a sensor whose cable the pen script pulled fails as a pulled
// cable does.
#include <chrono>
#include <thread>

#include "platform/linux/linux_hid.h"

namespace padlink::linuxhid {

namespace {

constexpr const char* kSimPath = "sim:sensor";

class SimLink : public HidLink {
  public:
    explicit SimLink(std::shared_ptr<InProcessSensor> device) : device_(std::move(device)) {}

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
    std::shared_ptr<InProcessSensor> device_;
};

class SimTransport : public HidTransport {
  public:
    explicit SimTransport(std::shared_ptr<InProcessSensor> device) : device_(std::move(device)) {}

    std::vector<HidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override {
        if (device_ == nullptr || device_->Unplugged()) return {};
        return {{kSimPath, vendorId, productId}};
    }

    std::unique_ptr<HidLink> Open(const std::string& path, HidAccess) override {
        if (device_ == nullptr || device_->Unplugged() || path != kSimPath) return nullptr;
        return std::make_unique<SimLink>(device_);
    }

    // The sensor's person looks at the screen too.
    void TargetShown(int x, int y) override {
        if (device_ != nullptr) device_->ShowTarget(x, y);
    }

  private:
    std::shared_ptr<InProcessSensor> device_;
};

}  // namespace

std::unique_ptr<HidTransport> MakeInProcessTransport(const InProcessSensorFactory& make,
                                                     int screenW, int screenH) {
    std::shared_ptr<InProcessSensor> device = make ? make(screenW, screenH) : nullptr;
    return std::make_unique<SimTransport>(device);
}

}  // namespace padlink::linuxhid
