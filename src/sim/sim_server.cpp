// The TCP server of padlink-sim: serves one simulated sensor to one client at a time, over the
// socket layer of the system it is built for (sim_socket.h).
#include "sim/sim_server.h"

#include <cstdio>

#include "sim/sim_socket.h"

namespace padlink::sim {

namespace {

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
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        *error = "cannot resolve " + host + ": " + sockets::ResolveError(rc);
        return false;
    }
    std::string why = "no address";
    for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        const int listener = sockets::OpenListener(*ai);
        if (listener == sockets::kNoSocket) continue;
        if (sockets::BindAndListen(listener, *ai)) {
            port_ = PortOf(sockets::LocalAddress(listener));
            listenFd_ = listener;
            host_ = host;
            break;
        }
        why = sockets::LastError();
        sockets::Close(listener);
    }
    ::freeaddrinfo(found);
    if (listenFd_ == sockets::kNoSocket) {
        *error = "cannot listen on " + host + ":" + service + ": " + why;
        return false;
    }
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
