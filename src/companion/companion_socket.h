// The companion's calibration window on Linux: a Unix stream socket that carries its messages.
//
// Finding the window is connecting to the socket; a message is three little-endian int32
// (message, wParam, lParam), and the window answers each with one byte once it has handled it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace padlink {

inline constexpr const char* kCalWindowName = "SCWCAL_WINDOW";
inline constexpr size_t kCalWireSize = 12;

struct CalWireMessage {
    int32_t message = 0;
    int32_t wParam = 0;
    int32_t lParam = 0;
};

void EncodeCalWire(const CalWireMessage& msg, uint8_t out[kCalWireSize]);
CalWireMessage DecodeCalWire(const uint8_t in[kCalWireSize]);

// "SCWCAL_WINDOW" in the user's runtime folder.
std::string CalWindowPath();

// The sender's side. Connects to the window at `path`: -1 when there is none (nothing listens,
// or the path is not a socket of this user).
int ConnectCalWindow(const std::string& path);

enum class CalSendResult { Answered, TimedOut, Closed };

// Sends one message and waits up to `timeoutMs` for its answer.
CalSendResult SendCalWire(int fd, const CalWireMessage& msg, int timeoutMs);
void CloseCalSocket(int fd);

// The window's side: serves the socket to the drivers that connect, one message at a time.
class CalWindowServer {
  public:
    CalWindowServer() = default;
    CalWindowServer(const CalWindowServer&) = delete;
    CalWindowServer& operator=(const CalWindowServer&) = delete;
    ~CalWindowServer() { Close(); }

    enum class ListenResult { Ok, InUse, Failed };
    // Takes over a stale socket left by a window that ended; refuses one that still answers.
    ListenResult Listen(const std::string& path);

    enum class WaitResult { Message, Timeout, ClientLeft, Extra, Interrupted, Failed };
    // Waits up to `timeoutMs` (negative: no limit) for the next whole message. `extraFd`, when
    // not negative, is watched too (for instance the X connection): Extra when it is readable.
    // ClientLeft when a sender closed its connection.
    WaitResult Wait(CalWireMessage* msg, int timeoutMs, int extraFd = -1);

    // Answers the message that Wait returned last; false when its sender has gone.
    bool Answer(uint8_t reply = 1);

    // Closes every connection and removes the socket (unless another window has taken it).
    void Close();

  private:
    struct Client {
        int fd = -1;
        uint8_t buf[kCalWireSize] = {};
        size_t have = 0;
    };
    static constexpr size_t kMaxClients = 8;

    void AcceptClients();
    void DropClient(size_t i);
    // Reads what client i has; true when a whole message is ready in its buffer.
    bool ReadClient(size_t i, bool* left);

    int listenFd_ = -1;
    std::string path_;
    uint64_t inode_ = 0;
    Client clients_[kMaxClients];
    int answering_ = -1;
};

}  // namespace padlink
