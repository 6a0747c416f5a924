// The sensor over TCP on Windows: listing by connecting, one connection shared by both handles,
// reports split across reads, end of stream as a failed read, nothing listening as no sensor.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <string>

#include "platform/win32/win32_platform.h"

namespace padlink::test {
namespace {

// A one-client server on an ephemeral loopback port.
class TcpSensorServer {
  public:
    TcpSensorServer() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 4);
        int length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~TcpSensorServer() {
        CloseClient();
        closesocket(listener_);
    }

    std::string Sensor() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
    // Takes the one pending connection; false when none arrives within a second.
    bool Accept() {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener_, &readable);
        timeval wait{1, 0};
        if (select(0, &readable, nullptr, nullptr, &wait) != 1) return false;
        client_ = accept(listener_, nullptr, nullptr);
        return client_ != INVALID_SOCKET;
    }
    // True when another client is waiting to be accepted.
    bool AnotherPending() {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener_, &readable);
        timeval wait{0, 50000};
        return select(0, &readable, nullptr, nullptr, &wait) == 1;
    }
    void Send(const uint8_t* bytes, int n) {
        send(client_, reinterpret_cast<const char*>(bytes), n, 0);
    }
    int Receive(uint8_t* bytes, int n) {
        int got = 0;
        while (got < n) {
            int r = recv(client_, reinterpret_cast<char*>(bytes + got), n - got, 0);
            if (r <= 0) break;
            got += r;
        }
        return got;
    }
    void CloseClient() {
        if (client_ != INVALID_SOCKET) closesocket(client_);
        client_ = INVALID_SOCKET;
    }

  private:
    SOCKET listener_ = INVALID_SOCKET;
    SOCKET client_ = INVALID_SOCKET;
    int port_ = 0;
};

const uint8_t kReport[9] = {0, 0xFE, 0x11, 0x22, 0x33, 0x44, 0x55, 6, 0};

Win32Platform TcpPlatform(const std::string& sensor) {
    Win32Options options;
    options.sensor = sensor;
    return Win32Platform(options);
}

TEST(Win32TcpTest, ListsTheSensorUnderTheIdsAskedForAndSharesOneConnection) {
    TcpSensorServer server;
    Win32Platform plat = TcpPlatform(server.Sensor());
    std::vector<HidDeviceInfo> devices = plat.HidEnumerate(0x1234, 0xABCD);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].vendorId, 0x1234);
    EXPECT_EQ(devices[0].productId, 0xABCD);
    ASSERT_TRUE(server.Accept());

    HidHandle* write = plat.HidOpen(devices[0].path, HidAccess::Write);
    HidHandle* read = plat.HidOpen(devices[0].path, HidAccess::Read);
    ASSERT_NE(write, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(server.AnotherPending());

    EXPECT_TRUE(plat.HidWrite(write, kReport));
    uint8_t got[9] = {};
    EXPECT_EQ(server.Receive(got, 9), 9);
    EXPECT_EQ(std::memcmp(got, kReport, 9), 0);

    server.Send(kReport, 9);
    EXPECT_EQ(plat.HidRead(read, got, 1000), HidReadResult::Report);
    EXPECT_EQ(std::memcmp(got, kReport, 9), 0);

    // Closing one handle leaves the connection to the other.
    plat.HidClose(write);
    server.Send(kReport, 9);
    EXPECT_EQ(plat.HidRead(read, got, 1000), HidReadResult::Report);
    plat.HidClose(read);
}

// A sensor server with one client: the platform, listed and connected, its read handle open.
class Win32TcpReadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<HidDeviceInfo> devices = plat_.HidEnumerate(1, 2);
        ASSERT_EQ(devices.size(), 1u);
        ASSERT_TRUE(server_.Accept());
        read_ = plat_.HidOpen(devices[0].path, HidAccess::Read);
        ASSERT_NE(read_, nullptr);
    }
    void TearDown() override { plat_.HidClose(read_); }

    TcpSensorServer server_;
    Win32Platform plat_ = TcpPlatform(server_.Sensor());
    HidHandle* read_ = nullptr;
};

TEST_F(Win32TcpReadTest, ReportCutByTheTimeOutIsCompletedByTheNextRead) {
    uint8_t got[9] = {};
    server_.Send(kReport, 4);
    EXPECT_EQ(plat_.HidRead(read_, got, 100), HidReadResult::Timeout);
    server_.Send(kReport + 4, 5);
    EXPECT_EQ(plat_.HidRead(read_, got, 1000), HidReadResult::Report);
    EXPECT_EQ(std::memcmp(got, kReport, 9), 0);
}

TEST_F(Win32TcpReadTest, EndOfStreamIsAFailedRead) {
    server_.CloseClient();
    uint8_t got[9] = {};
    EXPECT_EQ(plat_.HidRead(read_, got, 1000), HidReadResult::Failed);
}

TEST(Win32TcpTest, NothingListeningMeansNoSensor) {
    std::string sensor;
    {
        TcpSensorServer gone;  // a port that was just free and is closed again
        sensor = gone.Sensor();
    }
    Win32Platform plat = TcpPlatform(sensor);
    EXPECT_TRUE(plat.HidEnumerate(1, 2).empty());
}

}  // namespace
}  // namespace padlink::test
