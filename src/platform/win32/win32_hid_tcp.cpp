// The sensor over TCP on Windows (Winsock): 9-byte reports both ways on one connection, which
// the write and the read handle share. A refused connection means that there is no sensor; end
// of stream or a reset is a failed read.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_link.h"

namespace padlink {

namespace {

constexpr size_t kReportSize = 9;

// Winsock is started once for the whole process, by the first connection of any platform.
bool StartWinsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// "HOST:PORT" split at the last colon; false when either part is missing.
bool SplitAddress(const std::string& address, std::string* host, std::string* port) {
    size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size()) return false;
    *host = address.substr(0, colon);
    *port = address.substr(colon + 1);
    return true;
}

SOCKET Connect(const std::string& address) {
    std::string host, port;
    if (!StartWinsock() || !SplitAddress(address, &host, &port)) return INVALID_SOCKET;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return INVALID_SOCKET;
    SOCKET s = INVALID_SOCKET;
    for (addrinfo* a = found; a != nullptr && s == INVALID_SOCKET; a = a->ai_next) {
        s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) continue;
        if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
            closesocket(s);
            s = INVALID_SOCKET;
        }
    }
    freeaddrinfo(found);
    if (s != INVALID_SOCKET) {
        BOOL on = TRUE;  // one small report per write: no coalescing delay
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    }
    return s;
}

}  // namespace

// One connection; closed when the last handle on it goes.
class TcpConnection {
  public:
    explicit TcpConnection(SOCKET s) : socket_(s) {}
    ~TcpConnection() { closesocket(socket_); }

    // Reads into the pending bytes until a whole report is there or the time is up; bytes of a
    // report cut by the time-out wait for the next read.
    HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) {
        ULONGLONG deadline = GetTickCount64() + timeoutMs;
        while (pending_ < kReportSize) {
            ULONGLONG now = GetTickCount64();
            if (now >= deadline) return HidReadResult::Timeout;
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(socket_, &readable);
            timeval wait{};
            ULONGLONG left = deadline - now;
            wait.tv_sec = static_cast<long>(left / 1000);
            wait.tv_usec = static_cast<long>(left % 1000) * 1000;
            int ready = select(0, &readable, nullptr, nullptr, &wait);
            if (ready < 0) return HidReadResult::Failed;
            if (ready == 0) continue;
            int got = recv(socket_, reinterpret_cast<char*>(buffer_ + pending_),
                           static_cast<int>(kReportSize - pending_), 0);
            if (got <= 0) return HidReadResult::Failed;  // end of stream or reset
            pending_ += static_cast<size_t>(got);
        }
        std::memcpy(report, buffer_, kReportSize);
        pending_ = 0;
        return HidReadResult::Report;
    }

    bool Write(const uint8_t report[9]) {
        std::lock_guard<std::mutex> lock(writeMutex_);
        size_t sent = 0;
        while (sent < kReportSize) {
            int n = send(socket_, reinterpret_cast<const char*>(report + sent),
                         static_cast<int>(kReportSize - sent), 0);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

  private:
    SOCKET socket_;
    uint8_t buffer_[kReportSize] = {};
    size_t pending_ = 0;
    std::mutex writeMutex_;
};

namespace {

class TcpLink : public Win32Link {
  public:
    explicit TcpLink(std::shared_ptr<TcpConnection> connection)
        : connection_(std::move(connection)) {}
    HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) override {
        return connection_->Read(report, timeoutMs);
    }
    bool Write(const uint8_t report[9]) override { return connection_->Write(report); }

  private:
    std::shared_ptr<TcpConnection> connection_;
};

}  // namespace

std::shared_ptr<TcpConnection> TcpSensor::SharedConnection(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<TcpConnection> connection;
    if (sharedPath_ == path) connection = shared_.lock();
    listed_.reset();
    if (connection) return connection;
    SOCKET s = Connect(path.substr(4));
    if (s == INVALID_SOCKET) return nullptr;
    connection = std::make_shared<TcpConnection>(s);
    sharedPath_ = path;
    shared_ = connection;
    return connection;
}

std::vector<HidDeviceInfo> TcpSensor::Enumerate(const std::string& address, uint16_t vendorId,
                                                uint16_t productId) {
    std::string path = "tcp:" + address;
    SOCKET s = Connect(address);
    if (s == INVALID_SOCKET) return {};
    std::lock_guard<std::mutex> lock(mutex_);
    listed_ = std::make_shared<TcpConnection>(s);
    sharedPath_ = path;
    shared_ = listed_;
    return {HidDeviceInfo{path, vendorId, productId}};
}

Win32Link* TcpSensor::Open(const std::string& path, HidAccess /*access*/) {
    std::shared_ptr<TcpConnection> connection = SharedConnection(path);
    return connection ? new TcpLink(std::move(connection)) : nullptr;
}

}  // namespace padlink
