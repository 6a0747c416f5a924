// The Linux transports with real threads: the sensor over TCP (reports through the reader thread
// into the dispatch, writes back, an orderly close, a closed connection that ends the driver) and
// the in-process simulated sensor.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/driver_end.h"
#include "app/report_dispatch.h"
#include "app/simulated_sensor_host.h"
#include "device/command_channel.h"
#include "hid/sensor_link.h"
#include "platform/exit_codes.h"
#include "platform/linux/linux_platform.h"
#include "settings/hw_settings.h"
#include "support/driver_fixture.h"

namespace padlink::test {
namespace {

// The recording backend with the Linux HID service behind it, in real time with real threads.
class LinuxHidRecordingPlatform : public RecordingPlatform {
  public:
    explicit LinuxHidRecordingPlatform(const std::string& sensor) : linux_(Options(sensor)) {
        SetRealTime(true);
        RunThreads(true);
    }
    std::vector<HidDeviceInfo> HidEnumerate(uint16_t vendorId, uint16_t productId) override {
        return linux_.HidEnumerate(vendorId, productId);
    }
    HidHandle* HidOpen(const std::string& path, HidAccess access) override {
        return linux_.HidOpen(path, access);
    }
    HidReadResult HidRead(HidHandle* handle, uint8_t report[9], uint32_t timeoutMs) override {
        return linux_.HidRead(handle, report, timeoutMs);
    }
    bool HidWrite(HidHandle* handle, const uint8_t report[9]) override {
        return linux_.HidWrite(handle, report);
    }
    void HidClose(HidHandle* handle) override { linux_.HidClose(handle); }
    HidFailure LastHidFailure() override { return linux_.LastHidFailure(); }

  private:
    static LinuxOptions Options(const std::string& sensor) {
        LinuxOptions options;
        options.sensor = sensor;
        // The in-process sensor is made as the program makes it for --simulate.
        std::string error;
        if (sensor == "sim") options.simulated = MakeSimulatedSensorFactory("", &error);
        options.debugToStderr = false;
        return options;
    }
    LinuxPlatform linux_;
};

// A sensor on a loopback port of its own: accepts one connection and plays what the test says.
class LoopbackSensor {
  public:
    LoopbackSensor() {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listen_, 1);
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~LoopbackSensor() {
        if (client_ >= 0) close(client_);
        if (listen_ >= 0) close(listen_);
    }
    int Port() const { return port_; }
    // Stops listening: connections to the port are refused from now on.
    void Refuse() {
        close(listen_);
        listen_ = -1;
    }
    bool Accept() {
        pollfd fds = {listen_, POLLIN, 0};
        if (poll(&fds, 1, 2000) != 1) return false;
        client_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        return client_ >= 0;
    }
    void Send(const std::vector<uint8_t>& bytes) {
        send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Reads `n` bytes within two seconds; fewer when the stream ends first.
    std::vector<uint8_t> Receive(size_t n) {
        std::vector<uint8_t> out;
        uint8_t buf[64];
        while (out.size() < n) {
            pollfd fds = {client_, POLLIN, 0};
            if (poll(&fds, 1, 2000) != 1) break;
            ssize_t got = recv(client_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
    // True when the driver's side closed the connection within two seconds.
    bool SeesEnd() {
        pollfd fds = {client_, POLLIN, 0};
        uint8_t byte;
        return poll(&fds, 1, 2000) == 1 && recv(client_, &byte, 1, 0) == 0;
    }
    void Hangup() {
        close(client_);
        client_ = -1;
    }

  private:
    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
};

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

class TcpTransportTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        UsePlatform(std::make_unique<LinuxHidRecordingPlatform>("tcp:127.0.0.1:" +
                                                                std::to_string(sensor_.Port())));
        hw.vendorID = 0x1A2B;
        hw.productID = 0x3C4D;
    }
    LoopbackSensor sensor_;
};

TEST_F(TcpTransportTest, ReportsReachTheReplyBufferAndWritesReachTheSensor) {
    ASSERT_EQ(OpenSensor(SensorReportSink, &dialog_), 0);
    ASSERT_TRUE(sensor_.Accept());
    sensor_.Send({0, 1, 2, 3, 4, 5, 6, 6, 0});
    // A report split over two segments is put together again.
    sensor_.Send({0, 7, 8, 9});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    sensor_.Send({10, 11, 12, 6, 0, 0, 13, 0, 0, 0, 0, 0, 1, 0});
    ASSERT_TRUE(WaitFor([] { return channel.Buff_Count.load() == 13; }));
    uint8_t reply[13] = {};
    ASSERT_EQ(TakeReply(reply, 13), 13);
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + 13),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    uint8_t out[9] = {9, 3, 'c', 0x35, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(WriteReport(out), 0);
    EXPECT_EQ(sensor_.Receive(9), (std::vector<uint8_t>{0, 3, 'c', 0x35, 0, 0, 0, 0, 0}));

    CloseSensor();
    EXPECT_FALSE(ReaderActive());
    EXPECT_TRUE(sensor_.SeesEnd());
}

TEST_F(TcpTransportTest, ClosedConnectionEndsTheDriverThroughCancel) {
    EXPECT_EXIT(
        {
            if (OpenSensor(SensorReportSink, &dialog_) != 0 || !sensor_.Accept()) std::_Exit(3);
            sensor_.Send({0, 0x41, 0x02, 0, 0, 0, 0, 2, 0});
            if (!WaitFor([] { return channel.Buff_Count.load() == 2; })) std::_Exit(4);
            sensor_.Hangup();
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        },
        ::testing::ExitedWithCode(0),
        "tone 300 300 on\n.*debug GlidexHID Exit\n.*exit 0\n"
        "DriverState=-1 ");
}

// A refused connection is no sensor that cannot be connected: the transport names the address
// and the reason, and the driver's code says it.
TEST_F(TcpTransportTest, RefusedConnectionIsNoSensorThatCannotBeConnected) {
    sensor_.Refuse();
    EXPECT_EQ(OpenSensor(SensorReportSink, &dialog_), 3);
    EXPECT_EQ(plat().Events(), std::vector<std::string>{"debug vendorID=1a2b, productID=3c4d"});
    EXPECT_EQ(plat().LastHidFailure(), HidFailure::CannotConnect);
    EXPECT_EQ(EndExitCode(EndReason::CannotConnect), exit_code::kCannotConnect);
    EXPECT_EQ(plat().Notices(),
              std::vector<std::string>{
                  "error: the sensor at 127.0.0.1:" + std::to_string(sensor_.Port()) +
                  " cannot be reached: Connection refused; is its server "
                  "(such as padlink-sim) running there?"});
}

class SimTransportTest : public DriverTest {};

TEST_F(SimTransportTest, TheInProcessSensorStreamsAndAnswers) {
    UsePlatform(std::make_unique<LinuxHidRecordingPlatform>("sim"));
    hw.vendorID = 0x1A2B;
    hw.productID = 0x3C4D;
    ASSERT_EQ(OpenSensor(SensorReportSink, &dialog_), 0);
    // Streaming from power-up: no-light frames.
    ASSERT_TRUE(WaitFor([] { return channel.Buff_Count.load() >= 3; }));
    uint8_t frame = 0;
    TakeReply(&frame, 1);
    EXPECT_EQ(frame, 0xFF);

    uint8_t hold[9] = {0, 1, 'p', 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(WriteReport(hold), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ResetChannel();
    uint8_t query[9] = {0, 1, 'T', 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(WriteReport(query), 0);
    ASSERT_TRUE(WaitFor([] { return channel.Buff_Count.load() >= 4; }));
    uint8_t type[4] = {};
    TakeReply(type, 4);
    EXPECT_EQ(type[0] + type[2], 255);
    CloseSensor();
    EXPECT_FALSE(ReaderActive());
}

}  // namespace
}  // namespace padlink::test
