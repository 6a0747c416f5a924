// Construction of the Windows backend.
#include "platform/win32/win32_platform.h"

#include <utility>

namespace padlink {

Win32Platform::Win32Platform(Win32Options options) : options_(std::move(options)) {
    dialog_.SetTeller(this);
}
Win32Platform::~Win32Platform() = default;

}  // namespace padlink
