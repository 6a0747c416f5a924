// Storage of the process-wide flags.
#include "core/system_state.h"

namespace padlink {

std::atomic<int> SystemRunning{0};
std::atomic<uint8_t> DeviceCode{0};

}  // namespace padlink
