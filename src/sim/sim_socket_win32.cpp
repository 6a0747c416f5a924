// padlink-sim's server over Winsock.
#include "sim/sim_socket.h"

namespace padlink::sim::sockets {

namespace {

// Carries the socket calls over Winsock, whose handles are unsigned and wider than int on 64-bit
// Windows. They leave here narrowed to int and come back through AsSocket, which goes by way of
// unsigned so that no sign bits spread into the upper half. Start has to succeed before the other
// calls, since Winsock refuses them until WSAStartup has run. Errors are read from
// WSAGetLastError, not errno.
SOCKET AsSocket(int fd) {
    return static_cast<SOCKET>(static_cast<unsigned>(fd));
}

bool WaitFor(int fd, bool forWrite, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(AsSocket(fd), &set);
    // Split into seconds and microseconds: 1250 ms becomes 1 s and 250000 us.
    timeval wait{ms / 1000, (ms % 1000) * 1000};
    // Winsock ignores select's first argument. With one socket in the set, 1 means ready; a
    // timeout (0) and a failure (-1) both give false.
    return select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, &wait) == 1;
}

}  // namespace

bool Start(std::string* error) {
    // The static's initializer runs WSAStartup once, on the first call; later calls repeat that
    // result, a failure included.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) *error = "cannot start Winsock";
    return started;
}

// getaddrinfo reports through WSAGetLastError here.
std::string ResolveError(int) {
    return LastError();
}

std::string LastError() {
    return "error " + std::to_string(WSAGetLastError());
}

int OpenListener(const addrinfo& address) {
    SOCKET s = socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (s == INVALID_SOCKET) return kNoSocket;
    // A port in use stays refused (Windows would otherwise let two servers share it).
    BOOL one = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
    return static_cast<int>(s);
}

bool BindAndListen(int fd, const addrinfo& address) {
    const SOCKET s = AsSocket(fd);
    return bind(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0 && listen(s, 4) == 0;
}

sockaddr_storage LocalAddress(int fd) {
    sockaddr_storage bound{};
    int len = sizeof bound;
    getsockname(AsSocket(fd), reinterpret_cast<sockaddr*>(&bound), &len);
    return bound;
}

int Accept(int listener) {
    SOCKET s = accept(AsSocket(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET) return kNoSocket;
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    BOOL one = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    return static_cast<int>(s);
}

void Close(int fd) {
    closesocket(AsSocket(fd));
}

bool WaitReadable(int fd, int ms) {
    return WaitFor(fd, false, ms);
}

bool WaitWritable(int fd, int ms) {
    return WaitFor(fd, true, ms);
}

int SendSome(int fd, const uint8_t* data, size_t n) {
    const int sent =
        send(AsSocket(fd), reinterpret_cast<const char*>(data), static_cast<int>(n), 0);
    if (sent > 0) return sent;
    return sent < 0 && WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

int ReceiveSome(int fd, uint8_t* buffer, size_t size) {
    const int got = recv(AsSocket(fd), reinterpret_cast<char*>(buffer), static_cast<int>(size), 0);
    if (got > 0) return got;
    // A closed connection (got == 0) gives -1; only WSAEWOULDBLOCK counts as an empty buffer.
    return got < 0 && WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

}  // namespace padlink::sim::sockets
