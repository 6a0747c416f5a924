// The TCP server of padlink-sim: serves one simulated sensor to one client at a time, over the
// socket layer of the system it is built for (sim_socket.h).
#include "sim/sim_server.h"

#include <cstdio>

#include "sim/sim_socket.h"

namespace padlink::sim {

namespace {

// The addresses of HOST:PORT to listen on (free them with freeaddrinfo); nullptr with `error`
// set when the name cannot be resolved.
addrinfo* ResolvePassive(const std::string& host, const std::string& service, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        *error = "cannot resolve " + host + ": " + sockets::ResolveError(rc);
        return nullptr;
    }
    return found;
}

// A socket listening on the first of `addresses` that takes one; kNoSocket when none does, with
// the last failure in `why`.
int ListenOnFirst(const addrinfo* addresses, std::string* why) {
    for (const addrinfo* ai = addresses; ai != nullptr; ai = ai->ai_next) {
        const int fd = sockets::OpenListener(*ai);
        if (fd == sockets::kNoSocket) continue;
        if (sockets::BindAndListen(fd, *ai)) return fd;
        *why = sockets::LastError();
        sockets::Close(fd);
    }
    return sockets::kNoSocket;
}

// The port of a bound IPv4 or IPv6 address.
int PortOf(const sockaddr_storage& address) {
    return address.ss_family == AF_INET6
               ? ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port)
               : ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

}  // namespace

SimServer::~SimServer() {
    if (listenFd_ != sockets::kNoSocket) sockets::Close(listenFd_);
}

bool SimServer::Listen(const std::string& host, int port, std::string* error) {
    if (!sockets::Start(error)) return false;
    const std::string service = std::to_string(port);
    addrinfo* found = ResolvePassive(host, service, error);
    if (found == nullptr) return false;
    std::string why = "no address";
    const int fd = ListenOnFirst(found, &why);
    ::freeaddrinfo(found);
    if (fd == sockets::kNoSocket) {
        *error = "cannot listen on " + host + ":" + service + ": " + why;
        return false;
    }
    listenFd_ = fd;
    port_ = PortOf(sockets::LocalAddress(fd));
    host_ = host;
    return true;
}

void SimServer::Serve() {
    while (!stop_.load()) {
        if (!sockets::WaitReadable(listenFd_, kIdlePollMs)) continue;
        const int client = sockets::Accept(listenFd_);
        if (client == sockets::kNoSocket) continue;
        clients_.fetch_add(1);
        std::fprintf(stderr, "padlink-sim: client connected\n");
        sensor_.Reconnect();
        ServeClient(client);
        sockets::Close(client);
        std::fprintf(stderr, "padlink-sim: client gone\n");
    }
}

// The address being served, as "HOST:PORT".
std::string SimServer::Address() const {
    return host_ + ":" + std::to_string(port_);
}

}  // namespace padlink::sim
