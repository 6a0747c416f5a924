// padlink-sim's Winsock server over loopback: serves a client, and the next after one that left
// in the middle of a command and of a report.
#include "sim/sim_server.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <thread>
#include <vector>

#include "sim/sim_options.h"
#include "sim/simulated_sensor.h"

namespace padlink::test {
namespace {

// Gives a connected socket that the caller must close, or INVALID_SOCKET after closing its own.
// Winsock must already be started in the process, since nothing here does it.
SOCKET Connect(int port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

void Send(SOCKET s, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(
        send(s, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0),
        static_cast<int>(bytes.size()));
}

// Builds a report of 9 bytes: a zero, the payload's length, then the payload padded with zeros.
// {'v', 1, 2} becomes 0, 3, 'v', 1, 2, 0, 0, 0, 0. More than 7 payload bytes would run past the
// end.
std::vector<uint8_t> Command(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> report(9, 0);
    report[1] = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), report.begin() + 2);
    return report;
}

// Reads reports until one with `count` payload bytes arrives; its payload, or nothing after two
// seconds.
std::vector<uint8_t> ReplyOf(SOCKET s, int count) {
    uint8_t report[9];
    int have = 0;
    ULONGLONG end = GetTickCount64() + 2000;
    while (GetTickCount64() < end) {
        // select overwrites the set with its result, so it is filled again each round.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval wait{0, 50000};
        // Waiting at most 50 ms at a time lets the loop check its deadline even when nothing
        // arrives.
        if (select(0, &readable, nullptr, nullptr, &wait) != 1) continue;
        // TCP keeps no report boundaries, so a read may bring only part of one; `have` counts the
        // bytes until all 9 are there.
        int got = recv(s, reinterpret_cast<char*>(report + have), 9 - have, 0);
        if (got <= 0) return {};
        have += got;
        if (have < 9) continue;
        have = 0;
        // Byte 7 holds the payload's length. Reports with another length are dropped and the wait
        // goes on.
        if (report[7] == count) return std::vector<uint8_t>(report + 1, report + 1 + count);
    }
    return {};
}

const std::vector<uint8_t> kTypeReply = {0x41, 0x02, 0xBE, 0xFD};

TEST(SimServerWin32Test, ServesAClientAndTheNextAfterOneLeavesMidCommand) {
    sim::SimulatedSensor sensor(sim::SimOptions{});
    sim::SimServer server(sensor);
    std::string error;
    // Port 0 lets the system choose a free port, which Port() then tells.
    ASSERT_TRUE(server.Listen("127.0.0.1", 0, &error)) << error;
    ASSERT_GT(server.Port(), 0);
    std::thread serving([&] { server.Serve(); });

    SOCKET s = Connect(server.Port());
    ASSERT_NE(s, INVALID_SOCKET);
    Send(s, Command({'T'}));
    EXPECT_EQ(ReplyOf(s, 4), kTypeReply);
    Send(s, Command({'v', 1, 2}));
    // Only 4 of a report's 9 bytes are sent before the close. If the server kept them, or the
    // unfinished command, the next client's 'T' would be misread.
    Send(s, {0, 3, 4, 5});
    closesocket(s);

    s = Connect(server.Port());
    ASSERT_NE(s, INVALID_SOCKET);
    Send(s, Command({'T'}));
    EXPECT_EQ(ReplyOf(s, 4), kTypeReply);
    closesocket(s);

    // join waits for Serve to return, so Stop has to come first. The count is read after the
    // thread has ended.
    server.Stop();
    serving.join();
    EXPECT_EQ(server.ClientsServed(), 2);
}

TEST(SimServerWin32Test, PortInUseIsRefused) {
    sim::SimulatedSensor sensor(sim::SimOptions{});
    sim::SimServer first(sensor);
    sim::SimServer second(sensor);
    std::string error;
    ASSERT_TRUE(first.Listen("127.0.0.1", 0, &error)) << error;
    // The first server only listens and never serves: holding the port is enough to refuse the
    // second.
    EXPECT_FALSE(second.Listen("127.0.0.1", first.Port(), &error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

}  // namespace
}  // namespace padlink::test
