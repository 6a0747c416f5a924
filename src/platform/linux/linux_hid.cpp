// HID devices on Linux. Placeholder until the hidraw and TCP transports exist: no devices.
#include "platform/linux/linux_platform.h"

namespace padlink {

std::vector<HidDeviceInfo> LinuxPlatform::HidEnumerate(uint16_t, uint16_t) {
    return {};
}
HidHandle* LinuxPlatform::HidOpen(const std::string&, HidAccess) {
    return nullptr;
}
HidReadResult LinuxPlatform::HidRead(HidHandle*, uint8_t*, uint32_t) {
    return HidReadResult::Failed;
}
bool LinuxPlatform::HidWrite(HidHandle*, const uint8_t*) {
    return false;
}
void LinuxPlatform::HidClose(HidHandle*) {}

}  // namespace padlink
