// One client of padlink-sim's TCP server: the sensor's reports out as they fall due, the
// client's bytes in as output reports for the sensor.
#include <chrono>

#include "sim/firmware.h"
#include "sim/sim_server.h"
#include "sim/sim_socket.h"

namespace padlink::sim {

void SimServer::ServeClient(int fd) {
    clientHave_ = 0;
    uint8_t buffer[512];
    while (!stop_.load()) {
        // Sleep until the next frame falls due or the client writes.
        const int wait = AdvanceSensor(SteadyMs());
        uint8_t in[9];
        while (sensor_.PopReport(in)) {
            if (!SendAll(fd, in, sizeof in)) return;
        }
        if (!sockets::WaitReadable(fd, wait)) continue;
        const int got = sockets::ReceiveSome(fd, buffer, sizeof buffer);
        if (got < 0) return;
        TakeClientBytes(buffer, static_cast<size_t>(got));
    }
}

bool SimServer::SendAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        const int sent = sockets::SendSome(fd, data, n);
        if (sent < 0) return false;
        if (sent == 0) {
            if (stop_.load()) return false;
            sockets::WaitWritable(fd, kIdlePollMs);
            continue;
        }
        data += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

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

}  // namespace padlink::sim
