// Small services that the Linux platform owns, one object each: the connection to the
// companion's calibration window and the send timer's descriptor.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "companion/companion_socket.h"

namespace padlink {

// The companion's calibration window, reached through its Unix socket (linux_companion.cpp).
class CalWindowConnection {
  public:
    CalWindowConnection() = default;
    CalWindowConnection(const CalWindowConnection&) = delete;
    CalWindowConnection& operator=(const CalWindowConnection&) = delete;
    ~CalWindowConnection();

    // Drops the connection held, if any, and connects anew; false when no window answers.
    bool Connect();
    // Sends one message and waits for its answer at most `timeoutMs`; nothing when no window is
    // connected. A window that does not answer, or has gone, is dropped: the result says which.
    std::optional<CalSendResult> Send(const CalWireMessage& message, int timeoutMs);

  private:
    std::mutex mutex_;
    int fd_ = -1;
};

// The send timer: a timer descriptor made at first use, which the event loop watches
// (linux_ui_loop.cpp).
class SendTimer {
  public:
    SendTimer() = default;
    SendTimer(const SendTimer&) = delete;
    SendTimer& operator=(const SendTimer&) = delete;
    ~SendTimer();

    int Fd();
    // Fires every `periodMs`; 0 stops it.
    void Arm(uint32_t periodMs);

  private:
    int fd_ = -1;
};

}  // namespace padlink
