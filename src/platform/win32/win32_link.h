// An opened sensor link of the Windows backend: a HID device or a TCP connection. The seam's
// opaque handle points at one of these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace padlink {

class Win32Link {
  public:
    virtual ~Win32Link() = default;
    virtual HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) = 0;
    virtual bool Write(const uint8_t report[9]) = 0;
};

inline HidHandle* AsHandle(Win32Link* link) {
    return reinterpret_cast<HidHandle*>(link);
}
inline Win32Link* AsLink(HidHandle* handle) {
    return reinterpret_cast<Win32Link*>(handle);
}

// HID devices through SetupAPI and the HID class driver (win32_hid.cpp).
std::vector<HidDeviceInfo> EnumerateHidDevices();
Win32Link* OpenHidDevice(const std::string& path, HidAccess access);

// The sensor behind a TCP server such as padlink-sim (win32_hid_tcp.cpp). `address` is
// "HOST:PORT"; the listing is empty when nothing accepts a connection there.
std::vector<HidDeviceInfo> EnumerateTcpSensor(const std::string& address, uint16_t vendorId,
                                              uint16_t productId);
Win32Link* OpenTcpSensor(const std::string& path, HidAccess access);

}  // namespace padlink
