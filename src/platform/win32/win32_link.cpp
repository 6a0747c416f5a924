// The seam's HID service on Windows: the HID class or, with --sensor tcp:HOST:PORT, a TCP
// connection to a sensor server.
#include "platform/win32/win32_link.h"

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {
constexpr const char* kTcpPrefix = "tcp:";

// Matches only at the very start, since rfind from position 0 can look nowhere else. It serves
// both the sensor option and device paths, because TcpSensor puts the same prefix on the path it
// lists.
bool IsTcp(const std::string& sensorOrPath) {
    return sensorOrPath.rfind(kTcpPrefix, 0) == 0;
}

// Reads the thread's last error, so it has to run straight after the failed open, before another
// system call can replace it.
HidFailure OpenFailure() {
    return GetLastError() == ERROR_ACCESS_DENIED ? HidFailure::NoAccess : HidFailure::NoDevice;
}
}  // namespace

std::vector<HidDeviceInfo> Win32Platform::HidEnumerate(uint16_t vendorId, uint16_t productId) {
    // Reset first, so that a failure from an earlier attempt is not reported for this listing.
    lastHidFailure_ = HidFailure::NoDevice;
    if (!IsTcp(options_.sensor)) return EnumerateHidDevices();
    std::vector<HidDeviceInfo> found =
        tcpSensor_.Enumerate(options_.sensor.substr(4), vendorId, productId);
    if (found.empty()) lastHidFailure_ = HidFailure::CannotConnect;
    return found;
}

HidHandle* Win32Platform::HidOpen(const std::string& path, HidAccess access) {
    if (IsTcp(path)) {
        Win32Link* link = tcpSensor_.Open(path, access);
        // Set only on failure; a successful open leaves the previous value.
        if (link == nullptr) lastHidFailure_ = HidFailure::CannotConnect;
        return AsHandle(link);
    }
    Win32Link* link = OpenHidDevice(path, access);
    if (link == nullptr) lastHidFailure_ = OpenFailure();
    return AsHandle(link);
}

HidFailure Win32Platform::LastHidFailure() {
    return lastHidFailure_;
}

HidReadResult Win32Platform::HidRead(HidHandle* handle, uint8_t report[9], uint32_t timeoutMs) {
    if (handle == nullptr) return HidReadResult::Failed;
    return AsLink(handle)->Read(report, timeoutMs);
}

bool Win32Platform::HidWrite(HidHandle* handle, const uint8_t report[9]) {
    return handle != nullptr && AsLink(handle)->Write(report);
}

void Win32Platform::HidClose(HidHandle* handle) {
    // Deleting null does nothing. A TCP handle gives up only its share of the connection.
    delete AsLink(handle);
}

}  // namespace padlink
