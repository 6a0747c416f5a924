// The TCP server of padlink-sim on Windows (Winsock): serves one simulated sensor to one client
// at a time.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstring>

#include "sim/sim_server.h"

namespace padlink::sim {

namespace {

// How often the loops look at the stop flag when nothing else happens.
constexpr int kIdlePollMs = 50;

bool StartWinsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// The descriptor fields of the server keep a socket as an int: Windows hands out socket
// handles as small kernel handle values.
SOCKET AsSocket(int fd) {
    return static_cast<SOCKET>(static_cast<unsigned>(fd));
}

// Waits up to `ms` for `s` to become readable (or writable); true when it did.
bool WaitReady(SOCKET s, bool forWrite, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait{ms / 1000, (ms % 1000) * 1000};
    return select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, &wait) == 1;
}

std::string LastError() {
    return "error " + std::to_string(WSAGetLastError());
}

// Writes all of `data`, waiting while the client's buffer is full; false when the client is
// gone or the server stops.
bool SendAll(SOCKET s, const uint8_t* data, size_t n, const std::atomic<bool>& stop) {
    while (n > 0) {
        int sent = ::send(s, reinterpret_cast<const char*>(data), static_cast<int>(n), 0);
        if (sent > 0) {
            data += sent;
            n -= static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            if (stop.load()) return false;
            WaitReady(s, true, kIdlePollMs);
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

SimServer::~SimServer() {
    if (listenFd_ >= 0) closesocket(AsSocket(listenFd_));
}

bool SimServer::Listen(const std::string& host, int port, std::string* error) {
    if (!StartWinsock()) {
        *error = "cannot start Winsock";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
        *error = "cannot resolve " + host + ": " + LastError();
        return false;
    }
    std::string why = "no address";
    for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        SOCKET s = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (s == INVALID_SOCKET) continue;
        // A port in use stays refused (Windows would otherwise let two servers share it).
        BOOL one = TRUE;
        setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one),
                   sizeof one);
        if (bind(s, ai->ai_addr, static_cast<int>(ai->ai_addrlen)) == 0 && listen(s, 4) == 0) {
            sockaddr_storage bound{};
            int len = sizeof bound;
            getsockname(s, reinterpret_cast<sockaddr*>(&bound), &len);
            port_ = bound.ss_family == AF_INET6
                        ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                        : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
            listenFd_ = static_cast<int>(s);
            host_ = host;
            break;
        }
        why = LastError();
        closesocket(s);
    }
    freeaddrinfo(found);
    if (listenFd_ < 0) {
        *error = "cannot listen on " + host + ":" + service + ": " + why;
        return false;
    }
    return true;
}

void SimServer::Serve() {
    SOCKET listener = AsSocket(listenFd_);
    while (!stop_.load()) {
        if (!WaitReady(listener, false, kIdlePollMs)) continue;
        SOCKET s = accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        BOOL one = TRUE;  // reports are small and timed: no coalescing
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
        clients_.fetch_add(1);
        std::fprintf(stderr, "padlink-sim: client connected\n");
        sensor_.Reconnect();
        ServeClient(static_cast<int>(s));
        closesocket(s);
        std::fprintf(stderr, "padlink-sim: client gone\n");
    }
}

void SimServer::ServeClient(int fd) {
    SOCKET s = AsSocket(fd);
    clientHave_ = 0;
    uint8_t buffer[512];
    while (!stop_.load()) {
        // Sleep until the next frame falls due or the client writes.
        const int wait = AdvanceSensor(SteadyMs());
        uint8_t in[9];
        while (sensor_.PopReport(in)) {
            if (!SendAll(s, in, sizeof in, stop_)) return;
        }
        if (!WaitReady(s, false, wait)) continue;
        const int got = recv(s, reinterpret_cast<char*>(buffer), sizeof buffer, 0);
        if (got == 0) return;
        if (got < 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
            return;
        }
        TakeClientBytes(buffer, static_cast<size_t>(got));
    }
}

}  // namespace padlink::sim
