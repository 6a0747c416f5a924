// padlink-sim's server over loopback TCP, on the socket layer of the system the test is built
// for: serves a client, and the next after one that left in the middle of a command and of a
// report; refuses a port in use; the program picks a port and explains itself.
#include <gtest/gtest.h>

#include "sim/sim_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "sim/sim_options.h"
#include "sim/simulated_sensor.h"
#include "support/child_process.h"

namespace padlink::test {
namespace {

// The client's end of the connection, in the calls of the system's own socket layer.
#ifdef _WIN32
using Socket = SOCKET;
constexpr int kSendFlags = 0;

void CloseSocket(Socket s) {
    closesocket(s);
}

bool WaitReadable(Socket s, int ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval wait{0, ms * 1000};
    return select(0, &readable, nullptr, nullptr, &wait) == 1;
}
#else
using Socket = int;
constexpr int kSendFlags = MSG_NOSIGNAL;

void CloseSocket(Socket s) {
    ::close(s);
}

bool WaitReadable(Socket s, int ms) {
    pollfd pfd{s, POLLIN, 0};
    return ::poll(&pfd, 1, ms) > 0;
}
#endif

// No connection: -1 as a descriptor, INVALID_SOCKET as a Winsock handle.
const Socket kNoSocket = static_cast<Socket>(-1);

Socket Connect(int port) {
    const Socket fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        CloseSocket(fd);
        return kNoSocket;
    }
    return fd;
}

void Send(Socket fd, const std::vector<uint8_t>& bytes) {
    const int size = static_cast<int>(bytes.size());
    ASSERT_EQ(send(fd, reinterpret_cast<const char*>(bytes.data()), size, kSendFlags), size);
}

std::vector<uint8_t> Command(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> report(9, 0);
    report[1] = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), report.begin() + 2);
    return report;
}

// Reads reports until one with `count` payload bytes arrives (frames of a running sensor are
// skipped); its payload, or nothing after two seconds.
std::vector<uint8_t> ReplyOf(Socket fd, int count) {
    uint8_t report[9];
    int have = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        if (!WaitReadable(fd, 50)) continue;
        const int got = static_cast<int>(recv(fd, reinterpret_cast<char*>(report + have),
                                              static_cast<int>(sizeof report) - have, 0));
        if (got <= 0) return {};
        have += got;
        if (have < static_cast<int>(sizeof report)) continue;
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

    Socket fd = Connect(server.Port());
    ASSERT_NE(fd, kNoSocket);
    Send(fd, Command({'T'}));
    EXPECT_EQ(ReplyOf(fd, 4), kTypeReply);
    // Leave in the middle of a record upload, and in the middle of a report.
    Send(fd, Command({'v', 1, 2}));
    Send(fd, {0, 3, 4, 5});
    CloseSocket(fd);

    fd = Connect(server.Port());
    ASSERT_NE(fd, kNoSocket);
    Send(fd, Command({'T'}));
    EXPECT_EQ(ReplyOf(fd, 4), kTypeReply);
    CloseSocket(fd);

    server.Stop();
    serving.join();
    EXPECT_EQ(server.ClientsServed(), 2);
}

TEST(SimServerTest, PortInUseIsRefused) {
    sim::SimulatedSensor sensor(sim::SimOptions{});
    sim::SimServer first(sensor);
    sim::SimServer second(sensor);
    std::string error;
    ASSERT_TRUE(first.Listen("127.0.0.1", 0, &error)) << error;
    EXPECT_FALSE(second.Listen("127.0.0.1", first.Port(), &error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

// The program itself is started only where the tests can start programs.
#ifndef _WIN32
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
    const Socket fd = Connect(port);
    ASSERT_NE(fd, kNoSocket);
    Send(fd, Command({'T'}));
    EXPECT_EQ(ReplyOf(fd, 4), kTypeReply);
    CloseSocket(fd);
    sim.Signal(SIGTERM);
    int code = -1;
    ASSERT_TRUE(sim.WaitExit(5000, &code));
    EXPECT_EQ(code, 0);
}
#endif

}  // namespace
}  // namespace padlink::test
