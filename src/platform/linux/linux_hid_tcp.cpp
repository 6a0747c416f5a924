// The sensor behind a TCP connection: 9-byte reports each way over one stream.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/linux/linux_hid.h"

namespace padlink::linuxhid {

namespace {

// The one connection both opens of the sensor share; closed when the last of them is closed.
class Connection {
  public:
    explicit Connection(int fd) : fd_(fd) {}
    ~Connection() { close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Reads until a whole report is there or the time is up. Bytes of a report that is not yet
    // complete are kept for the next read.
    HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) {
        using Clock = std::chrono::steady_clock;
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (have_ < 9) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd fds = {fd_, POLLIN, 0};
            int ready = poll(&fds, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return HidReadResult::Failed;
            if (ready == 0) return HidReadResult::Timeout;
            ssize_t n = recv(fd_, partial_ + have_, static_cast<size_t>(9 - have_), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return HidReadResult::Failed;  // end of stream or reset
            have_ += static_cast<int>(n);
        }
        std::memcpy(report, partial_, 9);
        have_ = 0;
        return HidReadResult::Report;
    }

    bool Write(const uint8_t report[9]) {
        std::lock_guard<std::mutex> lock(writeMutex_);
        size_t sent = 0;
        while (sent < 9) {
            ssize_t n = send(fd_, report + sent, 9 - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

  private:
    int fd_;
    uint8_t partial_[9] = {};  // touched only by the reader
    int have_ = 0;
    std::mutex writeMutex_;
};

class TcpLink : public HidLink {
  public:
    explicit TcpLink(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
    HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) override {
        return connection_->Read(report, timeoutMs);
    }
    bool Write(const uint8_t report[9]) override { return connection_->Write(report); }

  private:
    std::shared_ptr<Connection> connection_;
};

// Connects to HOST:PORT; -1 with `why` set for a person to read when the host is unknown or
// the connection is refused or cannot be made.
int Connect(const std::string& address, std::string* why) {
    size_t colon = address.rfind(':');
    if (colon == std::string::npos) {
        *why = "the sensor's address " + address + " has no port";
        return -1;
    }
    std::string host = address.substr(0, colon);
    std::string port = address.substr(colon + 1);
    if (host.size() > 1 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int resolved = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (resolved != 0) {
        *why = "the sensor's host '" + host + "' cannot be resolved: " + gai_strerror(resolved);
        return -1;
    }
    int fd = -1;
    int error = 0;
    for (addrinfo* ai = found; ai != nullptr && fd < 0; ai = ai->ai_next) {
        fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
            error = errno;
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        *why = "the sensor at " + address + " cannot be reached: " + std::strerror(error) +
               "; is its server (such as padlink-sim) running there?";
    }
    if (fd >= 0) {
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

class TcpTransport : public HidTransport {
  public:
    explicit TcpTransport(std::string address) : address_(std::move(address)) {}

    // One device, listed under the ids asked for, when the sensor accepts a connection.
    std::vector<HidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Current() == nullptr) return {};
        return {{"tcp:" + address_, vendorId, productId}};
    }

    std::unique_ptr<HidLink> Open(const std::string& path, HidAccess) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (path != "tcp:" + address_) return nullptr;
        std::shared_ptr<Connection> connection = Current();
        if (connection == nullptr) return nullptr;
        pending_.reset();  // from now on the links keep the connection, and close it with the last
        return std::make_unique<TcpLink>(std::move(connection));
    }

    // A connection that cannot be made is the only way this sensor is not there.
    HidFailure LastFailure() override { return HidFailure::CannotConnect; }

  private:
    // The connection that the opens share: the one still held by an open link, else a new one.
    // Caller holds mutex_.
    std::shared_ptr<Connection> Current() {
        std::shared_ptr<Connection> connection = shared_.lock();
        if (connection == nullptr && pending_ != nullptr) connection = pending_;
        if (connection == nullptr) {
            std::string why;
            int fd = Connect(address_, &why);
            if (fd < 0) {
                Plat().Tell(Notice::Error, why.c_str());
                return nullptr;
            }
            connection = std::make_shared<Connection>(fd);
        }
        // Kept until an open takes it, so that a listing and the opens share one connection.
        pending_ = connection;
        shared_ = connection;
        return connection;
    }

    std::string address_;
    std::mutex mutex_;
    std::shared_ptr<Connection> pending_;
    std::weak_ptr<Connection> shared_;
};

}  // namespace

std::unique_ptr<HidTransport> MakeTcpTransport(const std::string& address) {
    return std::make_unique<TcpTransport>(address);
}

}  // namespace padlink::linuxhid
