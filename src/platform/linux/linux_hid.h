// The HID service of the Linux backend: one transport per kind of sensor link (hidraw through
// hidapi, TCP, the in-process simulated sensor), chosen by the --sensor option.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/native_platform.h"
#include "platform/platform.h"

namespace padlink {
class LinuxPlatform;
}

namespace padlink::linuxhid {

// One opened device: the core holds it as an opaque HidHandle*.
class HidLink {
  public:
    virtual ~HidLink() = default;
    // One 9-byte input report; the core always sees the report id in byte 0.
    virtual HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) = 0;
    // One 9-byte output report, report id in byte 0; true when all of it went out.
    virtual bool Write(const uint8_t report[9]) = 0;
};

class HidTransport {
  public:
    virtual ~HidTransport() = default;
    virtual std::vector<HidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) = 0;
    // Null when the device cannot be opened.
    virtual std::unique_ptr<HidLink> Open(const std::string& path, HidAccess access) = 0;
    // Why the last Enumerate listed nothing or the last Open failed. A transport that knows
    // what the person can do about it (the device node, the address) tells them itself.
    virtual HidFailure LastFailure() { return HidFailure::NoDevice; }
    // A calibration target was drawn at screen pixel (x, y): a simulated sensor's pen answers it.
    virtual void TargetShown(int /*x*/, int /*y*/) {}
};

// The platform's transport, the one its --sensor option names, made on first use and kept as
// long as the platform.
class HidService {
  public:
    HidTransport& Transport(LinuxPlatform& platform);
    // Passes a drawn target on to the transport, when there is one yet.
    void TargetShown(int x, int y);

  private:
    std::mutex mutex_;
    std::unique_ptr<HidTransport> transport_;
};

std::unique_ptr<HidTransport> MakeHidapiTransport();
// `address` is "HOST:PORT".
std::unique_ptr<HidTransport> MakeTcpTransport(const std::string& address);
// The sensor simulated in this process, made by `make` for a screen of `screenW` x `screenH`.
std::unique_ptr<HidTransport> MakeInProcessTransport(const InProcessSensorFactory& make,
                                                     int screenW, int screenH);

}  // namespace padlink::linuxhid
