// An opened sensor link of the Windows backend: a HID device or a TCP connection. The seam's
// opaque handle points at one of these.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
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

class TcpConnection;

// The sensor behind a TCP server such as padlink-sim (win32_hid_tcp.cpp). The server takes one
// client at a time, so there is only ever one connection: the one made by the listing (or by the
// first open), shared by the handles opened on the same path.
class TcpSensor {
  public:
    // `address` is "HOST:PORT"; the listing is empty when nothing accepts a connection there.
    std::vector<HidDeviceInfo> Enumerate(const std::string& address, uint16_t vendorId,
                                         uint16_t productId);
    Win32Link* Open(const std::string& path, HidAccess access);

  private:
    std::shared_ptr<TcpConnection> SharedConnection(const std::string& path);

    std::mutex mutex_;
    std::string sharedPath_;
    std::weak_ptr<TcpConnection> shared_;
    std::shared_ptr<TcpConnection> listed_;  // held from the listing until the first open
};

}  // namespace padlink
