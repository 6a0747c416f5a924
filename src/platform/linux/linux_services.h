// Small services that the Linux platform owns, one object each: the connection to the
// companion's calibration window, the send timer's descriptor and the shared sections mapped.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

// The named shared sections mapped through one platform (linux_section.cpp). Each view keeps the
// descriptor that holds the section's shared lock, so that its holder can later ask whether
// anyone else still holds the section; the views and their locks last as long as this object.
class SharedSections {
  public:
    SharedSections() = default;
    SharedSections(const SharedSections&) = delete;
    SharedSections& operator=(const SharedSections&) = delete;
    ~SharedSections();

    // The section `name` of this user, opened (null when absent or stale) or created. A section
    // that is there but not this user's own (another user's, or one that others may open while a
    // process holds it) is refused, with `refusal` (when given) saying why and naming it. A
    // stale section of this user's is made new by Create.
    void* Open(const char* name, size_t size, std::string* refusal);
    void* Create(const char* name, size_t size, std::string* refusal);
    // For a view of this object: true while any other open of the section (another process, or
    // another open in this one) still holds it.
    bool HeldByOthers(const void* view);
    // True the first time `refusal` comes (one refusal said once, however often it is tried).
    bool FirstTimeRefused(const std::string& refusal);

  private:
    struct Mapped {
        void* view;
        size_t size;
        int fd;
    };
    void* Keep(int fd, size_t size);
    void* KeepNew(int fd, size_t size);
    int FdOf(const void* view);

    std::mutex mutex_;
    std::vector<Mapped> mapped_;
    std::string refusalSaid_;
};

}  // namespace padlink
