// The simulated sensor inside this process, driven in real time.
#include "platform/linux/linux_hid.h"

namespace padlink::linuxhid {

std::unique_ptr<HidTransport> MakeSimTransport(const std::string&) { return nullptr; }

}  // namespace padlink::linuxhid
