// The TCP server of padlink-sim: serves one simulated sensor to one client at a time.
// (POSIX sockets; sim_server_win32.cpp is the Winsock server of the Windows build.)
#include "sim/sim_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace padlink::sim {

namespace {

// How often the loops look at the stop flag when nothing else happens.
constexpr int kIdlePollMs = 50;

// Writes all of `data`, waiting while the client's buffer is full; false when the client is
// gone or the server stops.
bool SendAll(int fd, const uint8_t* data, size_t n, const std::atomic<bool>& stop) {
    while (n > 0) {
        const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            n -= static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (stop.load()) return false;
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, kIdlePollMs);
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

SimServer::~SimServer() {
    if (listenFd_ >= 0) ::close(listenFd_);
}

bool SimServer::Listen(const std::string& host, int port, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        *error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
        return false;
    }
    std::string why = "no address";
    for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, 4) == 0) {
            sockaddr_storage bound{};
            socklen_t len = sizeof bound;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
            port_ = bound.ss_family == AF_INET6
                        ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                        : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
            listenFd_ = fd;
            host_ = host;
            break;
        }
        why = std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (listenFd_ < 0) {
        *error = "cannot listen on " + host + ":" + service + ": " + why;
        return false;
    }
    return true;
}

void SimServer::Serve() {
    while (!stop_.load()) {
        pollfd pfd{listenFd_, POLLIN, 0};
        if (::poll(&pfd, 1, kIdlePollMs) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        const int one = 1;
        // Reports are small and timed: no coalescing.
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        clients_.fetch_add(1);
        std::fprintf(stderr, "padlink-sim: client connected\n");
        sensor_.Reconnect();
        ServeClient(fd);
        ::close(fd);
        std::fprintf(stderr, "padlink-sim: client gone\n");
    }
}

void SimServer::ServeClient(int fd) {
    clientHave_ = 0;
    uint8_t buffer[512];
    while (!stop_.load()) {
        // Sleep until the next frame falls due or the client writes.
        const int wait = AdvanceSensor(SteadyMs());
        uint8_t in[9];
        while (sensor_.PopReport(in)) {
            if (!SendAll(fd, in, sizeof in, stop_)) return;
        }
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, wait);
        if (ready <= 0) continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0) return;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return;
        }
        TakeClientBytes(buffer, static_cast<size_t>(got));
    }
}

}  // namespace padlink::sim
