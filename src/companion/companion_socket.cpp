// The calibration window's Unix socket: the sender's and the window's sides.
#include "companion/companion_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "companion/runtime_dir.h"

namespace padlink {

namespace {

// Carries three 32-bit numbers per message over a local stream socket, with one byte coming back
// for each. A sender calls ConnectCalWindow and then SendCalWire, which waits for the answer byte,
// the end of the connection or its deadline. On the window's side Listen binds the path, Wait
// collects the bytes of each client until one has a complete message, and Answer replies to the
// client that sent it, remembered in answering_. Listen must succeed before Wait, and Answer needs
// a Wait that returned a message. The sockets are non-blocking, so waiting is left to poll.
void PutLe32(uint8_t* out, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t GetLe32(const uint8_t* in) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // The size must stay below that of sun_path so that the zeroed array still ends in a
    // terminating zero.
    if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.data(), path.size());
    return true;
}

int64_t MonoMs() {
    using namespace std::chrono;
    // The steady clock keeps deadlines unaffected when the system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Milliseconds left until `deadline`, for poll: never negative.
int LeftMs(int64_t deadline) {
    int64_t left = deadline - MonoMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Polls one descriptor for `events` until `deadline`; 1 ready, 0 timed out, -1 failed.
int PollUntil(int fd, short events, int64_t deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, LeftMs(deadline));
        // A hangup or error counts as ready, so the caller's next send or recv finds out what
        // happened. The -1 covers other events, such as POLLNVAL for a bad descriptor.
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0 ? 1 : -1;
        if (n == 0) return 0;
        // After a signal the loop polls again with the time that remains, so signals don't extend
        // the wait.
        if (errno != EINTR) return -1;
    }
}

// True when something answers at `path` (a window is being served there).
bool SomeoneListens(const std::string& path) {
    // The probe is a real connection: a window being served accepts it and then sees that client
    // leave.
    int fd = ConnectCalWindow(path);
    if (fd < 0) return false;
    CloseCalSocket(fd);
    return true;
}

}  // namespace

// Writes the fields at offsets 0, 4 and 8, low byte first whatever the machine's byte order.
// Message number 3034 (0x0BDA) becomes DA 0B 00 00.
void EncodeCalWire(const CalWireMessage& msg, uint8_t out[kCalWireSize]) {
    PutLe32(out, msg.message);
    PutLe32(out + 4, msg.wParam);
    PutLe32(out + 8, msg.lParam);
}

CalWireMessage DecodeCalWire(const uint8_t in[kCalWireSize]) {
    return {GetLe32(in), GetLe32(in + 4), GetLe32(in + 8)};
}

std::string CalWindowPath() {
    return RuntimeDir() + "/" + kCalWindowName;
}

int ConnectCalWindow(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return -1;
    // Only a socket of this user is a window of ours: in a shared folder such as /tmp anybody
    // could put one there.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // A non-blocking connect to a Unix socket completes at once or fails at once (EAGAIN when
    // the window's backlog is full, which counts as no window).
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One deadline covers both halves, sending the message and waiting for the answer, so time spent
// on a full buffer shortens the wait for the reply.
CalSendResult SendCalWire(int fd, const CalWireMessage& msg, int timeoutMs) {
    int64_t deadline = MonoMs() + timeoutMs;
    uint8_t wire[kCalWireSize];
    EncodeCalWire(msg, wire);
    size_t sent = 0;
    while (sent < kCalWireSize) {
        // Without MSG_NOSIGNAL, writing to a window that has gone would raise SIGPIPE, which ends
        // the process by default. The call may also take only part of the message, hence the loop.
        ssize_t n = send(fd, wire + sent, kCalWireSize - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int ready = PollUntil(fd, POLLOUT, deadline);
            if (ready == 0) return CalSendResult::TimedOut;
            if (ready < 0) return CalSendResult::Closed;
            continue;
        }
        return CalSendResult::Closed;
    }
    for (;;) {
        uint8_t reply = 0;
        ssize_t n = recv(fd, &reply, 1, 0);
        // Whatever value the byte has counts as an answer; it is not passed on to the caller.
        if (n == 1) return CalSendResult::Answered;
        if (n == 0) return CalSendResult::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return CalSendResult::Closed;
        int ready = PollUntil(fd, POLLIN, deadline);
        if (ready == 0) return CalSendResult::TimedOut;
        if (ready < 0) return CalSendResult::Closed;
    }
}

void CloseCalSocket(int fd) {
    if (fd >= 0) close(fd);
}

CalWindowServer::ListenResult CalWindowServer::Listen(const std::string& path) {
    // Listening again first gives up the former socket, its clients and its path.
    Close();
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return ListenResult::Failed;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        // Never remove anything but a socket of this user that nobody serves any more.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) return ListenResult::Failed;
        if (SomeoneListens(path)) return ListenResult::InUse;
        unlink(path.c_str());
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return ListenResult::Failed;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return errno == EADDRINUSE ? ListenResult::InUse : ListenResult::Failed;
    }
    // The mode is set before listen because connections are refused until then, so nobody gets in
    // under the wider permissions. The last lstat supplies the inode that Close compares.
    if (chmod(path.c_str(), 0600) != 0 || listen(fd, 4) != 0 || lstat(path.c_str(), &st) != 0) {
        close(fd);
        unlink(path.c_str());
        return ListenResult::Failed;
    }
    listenFd_ = fd;
    path_ = path;
    inode_ = st.st_ino;
    return ListenResult::Ok;
}

// Takes every pending connection until accept4 fails, normally because none is left. A slot with a
// negative descriptor is free.
void CalWindowServer::AcceptClients() {
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        size_t slot = kMaxClients;
        for (size_t i = 0; i < kMaxClients; ++i) {
            if (clients_[i].fd < 0) {
                slot = i;
                break;
            }
        }
        if (slot == kMaxClients) {
            close(fd);  // more senders than a calibration ever has: refuse the newcomer
            continue;
        }
        clients_[slot] = Client{};
        clients_[slot].fd = fd;
    }
}

void CalWindowServer::DropClient(size_t i) {
    if (clients_[i].fd >= 0) close(clients_[i].fd);
    clients_[i] = Client{};
    // Forgetting the pending answer keeps a later Answer from writing to whichever client takes
    // over this slot.
    if (answering_ == static_cast<int>(i)) answering_ = -1;
}

// True once the buffer holds a whole message. On false, `left` tells a departed client from one
// whose remaining bytes are yet to come; the bytes already read stay in the slot, so a message may
// arrive over several calls.
bool CalWindowServer::ReadClient(size_t i, bool* left) {
    Client& c = clients_[i];
    while (c.have < kCalWireSize) {
        ssize_t n = recv(c.fd, c.buf + c.have, kCalWireSize - c.have, 0);
        if (n > 0) {
            c.have += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        *left = true;  // end of stream or a broken connection; a partial message is dropped
        return false;
    }
    return true;
}

// Returns at the first event worth reporting. Other clients' data stays in their sockets, and the
// next call's poll reports it again. A negative timeout waits without limit, and a signal ends the
// wait as Interrupted so that the caller can react.
CalWindowServer::WaitResult CalWindowServer::Wait(CalWireMessage* msg, int timeoutMs, int extraFd) {
    if (listenFd_ < 0) return WaitResult::Failed;
    int64_t deadline = timeoutMs < 0 ? 0 : MonoMs() + timeoutMs;
    for (;;) {
        pollfd fds[kMaxClients + 2];
        size_t owner[kMaxClients + 2];
        nfds_t n = 0;
        fds[n++] = {listenFd_, POLLIN, 0};
        if (extraFd >= 0) fds[n++] = {extraFd, POLLIN, 0};
        size_t firstClient = n;
        for (size_t i = 0; i < kMaxClients; ++i) {
            if (clients_[i].fd < 0) continue;
            // Free slots are skipped when the poll list is filled, so position n there need not
            // equal slot i; owner keeps the link.
            owner[n] = i;
            fds[n++] = {clients_[i].fd, POLLIN, 0};
        }
        int ready = poll(fds, n, timeoutMs < 0 ? -1 : LeftMs(deadline));
        if (ready < 0) return errno == EINTR ? WaitResult::Interrupted : WaitResult::Failed;
        if (ready == 0) return WaitResult::Timeout;
        for (nfds_t k = firstClient; k < n; ++k) {
            if (fds[k].revents == 0) continue;
            size_t i = owner[k];
            bool left = false;
            if (ReadClient(i, &left)) {
                *msg = DecodeCalWire(clients_[i].buf);
                // Emptying the buffer here lets the same client's next message start at offset 0.
                clients_[i].have = 0;
                answering_ = static_cast<int>(i);
                return WaitResult::Message;
            }
            if (left) {
                DropClient(i);
                return WaitResult::ClientLeft;
            }
        }
        // New connections are taken after the clients already polled, and before the extra
        // descriptor is reported, so a waiting sender gets its slot even when this call returns
        // Extra.
        if (fds[0].revents != 0) AcceptClients();
        if (extraFd >= 0 && fds[1].revents != 0) return WaitResult::Extra;
    }
}

bool CalWindowServer::Answer(uint8_t reply) {
    if (answering_ < 0) return false;
    size_t i = static_cast<size_t>(answering_);
    // Cleared before sending, so each message gets at most one answer; a second call returns false
    // until Wait delivers another message.
    answering_ = -1;
    for (;;) {
        ssize_t n = send(clients_[i].fd, &reply, 1, MSG_NOSIGNAL);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        // The sender waits for this byte with nothing else in flight, so a full buffer cannot
        // happen; any failure means it has gone.
        DropClient(i);
        return false;
    }
}

void CalWindowServer::Close() {
    for (size_t i = 0; i < kMaxClients; ++i) DropClient(i);
    if (listenFd_ < 0) return;
    close(listenFd_);
    listenFd_ = -1;
    struct stat st {};
    // The path is removed only if it still names the socket bound by Listen. If another window has
    // since put its own there, the inode normally differs and that socket stays.
    if (lstat(path_.c_str(), &st) == 0 && st.st_ino == inode_) unlink(path_.c_str());
    path_.clear();
}

}  // namespace padlink
