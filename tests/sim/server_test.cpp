// padlink-sim over loopback TCP: serves a client, survives one that leaves mid-command.
// (POSIX sockets; the Windows build has its own server test in tests/platform/win32.)
#ifndef _WIN32

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "sim/sim_options.h"
#include "sim/sim_server.h"
#include "sim/simulated_sensor.h"
#include "sim_test_util.h"
#include "support/child_process.h"

namespace padlink::test {
namespace {

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void Send(int fd, std::vector<uint8_t> bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
}

std::vector<uint8_t> Command(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> report(9, 0);
    report[1] = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), report.begin() + 2);
    return report;
}

// Reads reports until one with `count` payload bytes arrives (frames of a running sensor are
// skipped); its payload, or nothing after two seconds.
std::vector<uint8_t> ReplyOf(int fd, int count) {
    uint8_t report[9];
    size_t have = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0) continue;
        const ssize_t got = ::recv(fd, report + have, sizeof report - have, 0);
        if (got <= 0) return {};
        have += static_cast<size_t>(got);
        if (have < sizeof report) continue;
        have = 0;
        if (report[7] == count) return std::vector<uint8_t>(report + 1, report + 1 + count);
    }
    return {};
}

const std::vector<uint8_t> kTypeReply = {0x41, 0x02, 0xBE, 0xFD};

TEST(SimServerTest, ServesAClientAndTheNextAfterOneLeavesMidCommand) {
    sim::SimulatedSensor sensor(sim::SimOptions{});
    sim::SimServer server(sensor);
    std::string error;
    ASSERT_TRUE(server.Listen("127.0.0.1", 0, &error)) << error;
    ASSERT_GT(server.Port(), 0);
    std::thread serving([&] { server.Serve(); });

    int fd = Connect(server.Port());
    ASSERT_GE(fd, 0);
    Send(fd, Command({'T'}));
    EXPECT_EQ(ReplyOf(fd, 4), kTypeReply);
    // Leave in the middle of a record upload, and in the middle of a report.
    Send(fd, Command({'v', 1, 2}));
    Send(fd, {0, 3, 4, 5});
    ::close(fd);

    fd = Connect(server.Port());
    ASSERT_GE(fd, 0);
    Send(fd, Command({'T'}));
    EXPECT_EQ(ReplyOf(fd, 4), kTypeReply);
    ::close(fd);

    server.Stop();
    serving.join();
    EXPECT_EQ(server.ClientsServed(), 2);
}

TEST(SimServerTest, ProgramListensOnAPickedPortAndExplainsItself) {
    const std::string program = BuildDir() + "/padlink-sim";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "padlink-sim is not built";
    const std::string dir = MakeTempDir();
    {
        ChildProcess help({program, "--help"}, {}, dir + "/help.txt", dir + "/help.err");
        int code = -1;
        ASSERT_TRUE(help.WaitExit(5000, &code));
        EXPECT_EQ(code, 0);
        const std::string text = ReadFileText(dir + "/help.txt");
        for (const char* word : {"--listen", "--family", "--script", "--flash", "touch"}) {
            EXPECT_NE(text.find(word), std::string::npos) << word;
        }
    }
    ChildProcess sim({program, "--listen", "127.0.0.1:0", "--family", "zeto"}, {}, dir + "/out.txt",
                     dir + "/err.txt");
    int port = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            return std::sscanf(ReadFileText(dir + "/out.txt").c_str(), "listening on 127.0.0.1:%d",
                               &port) == 1;
        },
        5000));
    const int fd = Connect(port);
    ASSERT_GE(fd, 0);
    Send(fd, Command({'T'}));
    EXPECT_EQ(ReplyOf(fd, 4), kTypeReply);
    ::close(fd);
    sim.Signal(SIGTERM);
    int code = -1;
    ASSERT_TRUE(sim.WaitExit(5000, &code));
    EXPECT_EQ(code, 0);
}

TEST(SimOptionsTest, CommandLineSetsTheSensor) {
    sim::SimProgramOptions o;
    std::string error;
    ASSERT_TRUE(sim::ParseSimArgs(
        {"--family", "mira", "--version=3", "--screen", "1366x768", "--listen", "0.0.0.0:0",
         "--drop", "5", "--garble=type,window", "--noise", "--grid", "5x4:6", "--stray-light"},
        &o, &error))
        << error;
    EXPECT_EQ(o.sim.firmware.type, 0x21);
    EXPECT_EQ(o.sim.firmware.version, 3);
    EXPECT_EQ(o.sim.camera.screenW, 1366);
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.sim.firmware.dropEvery, 5);
    EXPECT_EQ(o.sim.firmware.garble, sim::kGarbleType | sim::kGarbleWindow);
    EXPECT_GT(o.sim.noise, 0.0);
    EXPECT_EQ(o.sim.grid.cols, 5);
    EXPECT_EQ(o.sim.grid.sideSpace, 6);
    EXPECT_TRUE(o.sim.strayLight);

    for (std::vector<std::string> bad : {std::vector<std::string>{"--type", "0x100"},
                                         {"--listen", "nowhere"},
                                         {"--screen", "big"},
                                         {"--garble=colour"},
                                         {"--frobnicate"},
                                         {"--script"}}) {
        sim::SimProgramOptions ignored;
        EXPECT_FALSE(sim::ParseSimArgs(bad, &ignored, &error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(SimFlashTest, FlashFileKeepsTheStoredRecordAcrossRestarts) {
    const std::string path = MakeTempDir() + "/flash.bin";
    sim::SimOptions options;
    options.flashFile = path;
    options.firmware.runAtPowerUp = false;
    std::vector<uint8_t> record(256, 0x6F);
    record[0] = 3;
    record[2] = 13;
    unsigned sum = 0x63;
    for (int i = 0; i < 255; ++i) sum += record[i];
    record[255] = static_cast<uint8_t>(sum);
    {
        sim::SimulatedSensor sensor(options);
        std::string error;
        ASSERT_TRUE(sensor.LoadFlash(&error)) << error;
        SendCommand(sensor, {'v'});
        SendCommand(sensor, record);
    }
    sim::SimulatedSensor restarted(options);
    std::string error;
    ASSERT_TRUE(restarted.LoadFlash(&error)) << error;
    const auto stored = restarted.Device().FlashContents().record;
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), record);

    WriteFileText(path, "short");
    sim::SimulatedSensor broken(options);
    EXPECT_FALSE(broken.LoadFlash(&error));
}

}  // namespace
}  // namespace padlink::test

#endif
