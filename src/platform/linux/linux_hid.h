// The HID service of the Linux backend: one transport per kind of sensor link (hidraw through
// hidapi, TCP, the in-process simulated sensor), chosen by the --sensor option.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/native_platform.h"
#include "platform/platform.h"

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
};

std::unique_ptr<HidTransport> MakeHidapiTransport();
// `address` is "HOST:PORT".
std::unique_ptr<HidTransport> MakeTcpTransport(const std::string& address);
// The sensor simulated in this process, made by `make` for a screen of `screenW` x `screenH`.
std::unique_ptr<HidTransport> MakeInProcessTransport(const InProcessSensorFactory& make,
                                                     int screenW, int screenH);
// A calibration target was drawn at screen pixel (x, y): the in-process sensor's pen answers it.
void InProcessTargetShown(int x, int y);

}  // namespace padlink::linuxhid
