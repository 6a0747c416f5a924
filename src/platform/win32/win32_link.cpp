// The seam's HID service on Windows: the HID class or, with --sensor tcp:HOST:PORT, a TCP
// connection to a sensor server.
#include "platform/win32/win32_link.h"

#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {
constexpr const char* kTcpPrefix = "tcp:";

bool IsTcp(const std::string& sensorOrPath) {
    return sensorOrPath.rfind(kTcpPrefix, 0) == 0;
}
}  // namespace

std::vector<HidDeviceInfo> Win32Platform::HidEnumerate(uint16_t vendorId, uint16_t productId) {
    if (IsTcp(options_.sensor))
        return EnumerateTcpSensor(options_.sensor.substr(4), vendorId, productId);
    return EnumerateHidDevices();
}

HidHandle* Win32Platform::HidOpen(const std::string& path, HidAccess access) {
    return AsHandle(IsTcp(path) ? OpenTcpSensor(path, access) : OpenHidDevice(path, access));
}

HidReadResult Win32Platform::HidRead(HidHandle* handle, uint8_t report[9], uint32_t timeoutMs) {
    if (handle == nullptr) return HidReadResult::Failed;
    return AsLink(handle)->Read(report, timeoutMs);
}

bool Win32Platform::HidWrite(HidHandle* handle, const uint8_t report[9]) {
    return handle != nullptr && AsLink(handle)->Write(report);
}

void Win32Platform::HidClose(HidHandle* handle) {
    delete AsLink(handle);
}

}  // namespace padlink
