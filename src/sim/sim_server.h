// The TCP server of padlink-sim: serves one simulated sensor to one client at a time.
#pragma once

#include <atomic>
#include <string>

#include "sim/sim_sensor.h"

namespace padlink::sim {

class SimServer {
  public:
    explicit SimServer(SimSensor& sensor) : sensor_(sensor) {}
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Binds and listens on HOST:PORT (port 0: a free port); false with `error` set on failure.
    bool Listen(const std::string& host, int port, std::string* error);
    // The port actually bound, and "HOST:PORT" as a client would dial it.
    int Port() const { return port_; }
    std::string Address() const;

    // Serves clients one after another, in real time, until Stop. A new client finds the sensor
    // as after power-up (flash kept); a client that goes away mid-command leaves nothing
    // behind. Progress lines go to standard error.
    void Serve();
    // Safe from any thread and from a signal handler.
    void Stop() { stop_.store(true); }
    int ClientsServed() const { return clients_.load(); }

  private:
    // How often the loops look at the stop flag when nothing else happens.
    static constexpr int kIdlePollMs = 50;

    // One client until it goes or the server stops (sim_server_client.cpp).
    void ServeClient(int fd);
    // Writes all of `data`, waiting while the client's buffer is full; false when the client is
    // gone or the server stops.
    bool SendAll(int fd, const uint8_t* data, size_t n);
    // The sensor moved to now, with the milliseconds until its next frame falls due; a client's
    // bytes gathered into output reports for the sensor (a report cut between two reads waits
    // for its rest).
    static uint64_t SteadyMs();
    int AdvanceSensor(uint64_t nowMs);
    void TakeClientBytes(const uint8_t* bytes, size_t n);
    uint8_t clientReport_[9] = {};
    size_t clientHave_ = 0;

    SimSensor& sensor_;
    std::string host_;
    int port_ = 0;
    int listenFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> clients_{0};
};

}  // namespace padlink::sim
