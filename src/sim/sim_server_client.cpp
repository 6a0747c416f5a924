// The part of padlink-sim's TCP server that does not depend on the socket interface: the
// sensor's clock and the client's bytes as output reports.
#include <chrono>

#include "sim/firmware.h"
#include "sim/sim_server.h"

namespace padlink::sim {

uint64_t SimServer::SteadyMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

int SimServer::AdvanceSensor(uint64_t nowMs) {
    sensor_.AdvanceTo(nowMs);
    return static_cast<int>(kFramePeriodMs - nowMs % kFramePeriodMs);
}

void SimServer::TakeClientBytes(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        clientReport_[clientHave_++] = bytes[i];
        if (clientHave_ == sizeof clientReport_) {
            sensor_.AdvanceTo(SteadyMs());
            sensor_.HostWrite(clientReport_);
            clientHave_ = 0;
        }
    }
}

// The address being served, as "HOST:PORT".
std::string SimServer::Address() const {
    return host_ + ":" + std::to_string(port_);
}

}  // namespace padlink::sim
