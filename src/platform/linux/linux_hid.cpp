// HID devices on Linux: forwards to the transport that the --sensor option names.
#include "platform/linux/linux_hid.h"

#include <mutex>

#include "platform/linux/linux_platform.h"

namespace padlink {

namespace {

using linuxhid::HidLink;
using linuxhid::HidTransport;

std::unique_ptr<HidTransport> MakeTransport(LinuxPlatform& platform) {
    const LinuxOptions& options = platform.Options();
    const std::string& sensor = options.sensor;
    if (sensor.rfind("tcp:", 0) == 0) return linuxhid::MakeTcpTransport(sensor.substr(4));
    if (sensor == "sim") {
        int width = 0;
        int height = 0;
        platform.ScreenSize(&width, &height);
        return linuxhid::MakeInProcessTransport(options.simulated, width, height);
    }
    return linuxhid::MakeHidapiTransport();
}

HidLink* Link(HidHandle* handle) {
    return reinterpret_cast<HidLink*>(handle);
}

}  // namespace

namespace linuxhid {

HidTransport& HidService::Transport(LinuxPlatform& platform) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (transport_ == nullptr) transport_ = MakeTransport(platform);
    return *transport_;
}

// The transport, once made, stays until the platform goes; the target is passed on outside the
// lock, so that a transport being made is never waited for.
void HidService::TargetShown(int x, int y) {
    HidTransport* transport = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        transport = transport_.get();
    }
    if (transport != nullptr) transport->TargetShown(x, y);
}

}  // namespace linuxhid

std::vector<HidDeviceInfo> LinuxPlatform::HidEnumerate(uint16_t vendorId, uint16_t productId) {
    return hid_.Transport(*this).Enumerate(vendorId, productId);
}

// The sensor's place (its device node, its address) is published once it is opened.
HidHandle* LinuxPlatform::HidOpen(const std::string& path, HidAccess access) {
    HidLink* opened = hid_.Transport(*this).Open(path, access).release();
    if (opened != nullptr) PublishFact("sensor-path", path);
    return reinterpret_cast<HidHandle*>(opened);
}

HidReadResult LinuxPlatform::HidRead(HidHandle* handle, uint8_t report[9], uint32_t timeoutMs) {
    return Link(handle)->Read(report, timeoutMs);
}

bool LinuxPlatform::HidWrite(HidHandle* handle, const uint8_t report[9]) {
    return Link(handle)->Write(report);
}

void LinuxPlatform::HidClose(HidHandle* handle) {
    delete Link(handle);
}

HidFailure LinuxPlatform::LastHidFailure() {
    return hid_.Transport(*this).LastFailure();
}

}  // namespace padlink
