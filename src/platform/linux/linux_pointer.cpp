// Pointer input and keep-awake on Linux. Placeholder until uinput and XTest exist: no effect.
#include "platform/linux/linux_platform.h"

namespace padlink {

void LinuxPlatform::MouseEvent(uint32_t, int32_t, int32_t, uint32_t, uintptr_t) {}
void LinuxPlatform::KeepAwake() {}

}  // namespace padlink
