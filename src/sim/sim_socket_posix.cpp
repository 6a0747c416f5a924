// padlink-sim's server over POSIX sockets.
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/sim_socket.h"

namespace padlink::sim::sockets {

namespace {

// Maps the socket layer onto POSIX, where a socket already is an int descriptor. Accepted clients
// are non-blocking, so the waiting is done by poll and the transfers return at once. SendSome and
// ReceiveSome fold the call's result and errno into three outcomes: bytes moved, 0 to try again,
// -1 to give up on the client.
bool WaitFor(int fd, short events, int ms) {
    pollfd pfd{fd, events, 0};
    // poll also counts an error or hang-up as an event, so a dead connection ends the wait and the
    // next transfer reports it.
    return ::poll(&pfd, 1, ms) > 0;
}

// A call that failed only for now: interrupted by a signal, or nothing to move without waiting.
bool OnlyForNow() {
    return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
}

}  // namespace

bool Start(std::string*) {
    return true;
}

std::string ResolveError(int code) {
    return ::gai_strerror(code);
}

std::string LastError() {
    return std::strerror(errno);
}

int OpenListener(const addrinfo& address) {
    const int fd =
        ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) return kNoSocket;
    // Without this, a restart could be refused the port while connections of the previous run
    // linger in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    return fd;
}

bool BindAndListen(int fd, const addrinfo& address) {
    return ::bind(fd, address.ai_addr, address.ai_addrlen) == 0 && ::listen(fd, 4) == 0;
}

sockaddr_storage LocalAddress(int fd) {
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    return bound;
}

int Accept(int listener) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return kNoSocket;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void Close(int fd) {
    ::close(fd);
}

bool WaitReadable(int fd, int ms) {
    return WaitFor(fd, POLLIN, ms);
}

bool WaitWritable(int fd, int ms) {
    return WaitFor(fd, POLLOUT, ms);
}

int SendSome(int fd, const uint8_t* data, size_t n) {
    // Without MSG_NOSIGNAL, sending to a client that has closed could raise SIGPIPE, which by
    // default ends the process.
    const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
    if (sent > 0) return static_cast<int>(sent);
    return sent < 0 && OnlyForNow() ? 0 : -1;
}

int ReceiveSome(int fd, uint8_t* buffer, size_t size) {
    const ssize_t got = ::recv(fd, buffer, size, 0);
    if (got > 0) return static_cast<int>(got);
    // recv gives 0 when the client has closed its side, so that becomes -1, while an empty buffer
    // becomes 0.
    return got < 0 && OnlyForNow() ? 0 : -1;
}

}  // namespace padlink::sim::sockets
