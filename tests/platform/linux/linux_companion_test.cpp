// The calibration window's socket end to end: the driver's side of the Linux backend against
// the window's side.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "companion/companion_socket.h"
#include "platform/linux/linux_platform.h"
#include "support/temp_dir.h"

namespace padlink::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The Linux backend with its debug lines kept for the test.
class CapturingLinux : public LinuxPlatform {
  public:
    explicit CapturingLinux(int timeoutMs) : LinuxPlatform(Options(timeoutMs)) {}
    void DebugOut(const char* text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(text);
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

  private:
    static LinuxOptions Options(int timeoutMs) {
        LinuxOptions o;
        o.calWindowMs = timeoutMs;
        return o;
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A calibration window served on its own thread, answering when `answer` is set.
class WindowThread {
  public:
    bool Start(const std::string& path) {
        if (server_.Listen(path) != CalWindowServer::ListenResult::Ok) return false;
        thread_ = std::thread([this] { Serve(); });
        return true;
    }
    ~WindowThread() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        server_.Close();
    }
    std::vector<CalWireMessage> Got() {
        std::lock_guard<std::mutex> lock(mutex_);
        return got_;
    }

    std::atomic<bool> answer{true};

  private:
    void Serve() {
        while (!stop_) {
            CalWireMessage msg;
            if (server_.Wait(&msg, 20) != CalWindowServer::WaitResult::Message) continue;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                got_.push_back(msg);
            }
            if (answer) server_.Answer(1);
        }
    }

    CalWindowServer server_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<CalWireMessage> got_;
};

// A socket file as a window that ended without removing it leaves behind.
bool LeaveStaleSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return bound;
}

MATCHER_P3(IsMsg, message, wParam, lParam, "") {
    return arg.message == message && arg.wParam == wParam && arg.lParam == lParam;
}

class CompanionSocketTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(runtime_.Path().empty());
        // The driver's side finds the window in the runtime folder.
        setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
        path_ = (runtime_.Path() / "SCWCAL_WINDOW").string();
        ASSERT_EQ(CalWindowPath(), path_);
    }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

    TempDir runtime_;
    std::string path_;
};

TEST_F(CompanionSocketTest, EveryMessageIsAnsweredAndArrivesInOrder) {
    WindowThread window;
    ASSERT_TRUE(window.Start(path_));
    CapturingLinux driver(3000);
    ASSERT_TRUE(driver.FindCalWindow());
    driver.SendCalMessage(3034, 4, 0);
    driver.SendCalMessage(3034, 96, 72);
    driver.SendCalMessage(3034, 7, 0);
    driver.SendCalMessage(3034, 5, 0);
    // Each send returned only once answered: the window has them all now.
    EXPECT_THAT(window.Got(), ElementsAre(IsMsg(3034, 4, 0), IsMsg(3034, 96, 72), IsMsg(3034, 7, 0),
                                          IsMsg(3034, 5, 0)));
    EXPECT_THAT(driver.Lines(), IsEmpty());
}

TEST_F(CompanionSocketTest, AWindowThatNeverAnswersIsDroppedWithOneLine) {
    WindowThread window;
    window.answer = false;
    ASSERT_TRUE(window.Start(path_));
    CapturingLinux driver(200);
    ASSERT_TRUE(driver.FindCalWindow());
    driver.SendCalMessage(3034, 4, 0);
    EXPECT_THAT(driver.Lines(),
                ElementsAre("SCWCAL_WINDOW does not answer, calibration goes on without it"));
    // The rest of the run goes on without it, silently and without waiting.
    auto before = std::chrono::steady_clock::now();
    driver.SendCalMessage(3034, 96, 72);
    driver.SendCalMessage(3034, 7, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
    EXPECT_EQ(driver.Lines().size(), 1u);
    EXPECT_EQ(window.Got().size(), 1u);

    // The next run looks for the window again.
    window.answer = true;
    ASSERT_TRUE(driver.FindCalWindow());
    driver.SendCalMessage(3034, 4, 0);
    EXPECT_EQ(driver.Lines().size(), 1u);
    EXPECT_EQ(window.Got().size(), 2u);
}

TEST_F(CompanionSocketTest, AWindowThatClosesIsDroppedWithOneLine) {
    WindowThread window;
    ASSERT_TRUE(window.Start(path_));
    CapturingLinux driver(3000);
    ASSERT_TRUE(driver.FindCalWindow());
    driver.SendCalMessage(3034, 4, 0);
    window.Stop();
    driver.SendCalMessage(3034, 96, 72);
    driver.SendCalMessage(3034, 358, 72);
    EXPECT_THAT(driver.Lines(),
                ElementsAre("SCWCAL_WINDOW has closed, calibration goes on without it"));
    EXPECT_FALSE(driver.FindCalWindow());  // and its socket is gone
}

TEST_F(CompanionSocketTest, NoServedSocketIsNoWindow) {
    CapturingLinux driver(3000);
    EXPECT_FALSE(driver.FindCalWindow());  // nothing there
    driver.SendCalMessage(3034, 4, 0);     // and nothing to send to
    EXPECT_THAT(driver.Lines(), IsEmpty());

    // A socket left behind by a window that ended.
    ASSERT_TRUE(LeaveStaleSocket(path_));
    EXPECT_FALSE(driver.FindCalWindow());

    // Something that is not a socket at all.
    unlink(path_.c_str());
    std::ofstream(path_) << "not a window";
    EXPECT_FALSE(driver.FindCalWindow());
}

TEST_F(CompanionSocketTest, AWindowTakesOverAStaleSocketButNotALiveOneNorAFile) {
    ASSERT_TRUE(LeaveStaleSocket(path_));

    CalWindowServer first;
    EXPECT_EQ(first.Listen(path_), CalWindowServer::ListenResult::Ok);
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CalWindowServer second;
    EXPECT_EQ(second.Listen(path_), CalWindowServer::ListenResult::InUse);
    first.Close();
    EXPECT_NE(access(path_.c_str(), F_OK), 0);  // removed with its window

    std::ofstream(path_) << "keep me";
    EXPECT_EQ(second.Listen(path_), CalWindowServer::ListenResult::Failed);
    std::ifstream in(path_);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
}

TEST_F(CompanionSocketTest, APartMessageFromASenderThatLeavesIsDropped) {
    CalWindowServer server;
    ASSERT_EQ(server.Listen(path_), CalWindowServer::ListenResult::Ok);
    int fd = ConnectCalWindow(path_);
    ASSERT_GE(fd, 0);
    uint8_t wire[kCalWireSize];
    EncodeCalWire({3034, 4, 0}, wire);
    ASSERT_EQ(send(fd, wire, 7, MSG_NOSIGNAL), 7);
    CloseCalSocket(fd);
    CalWireMessage msg;
    CalWindowServer::WaitResult r;
    do {
        r = server.Wait(&msg, 1000);
    } while (r == CalWindowServer::WaitResult::Interrupted);
    EXPECT_EQ(r, CalWindowServer::WaitResult::ClientLeft);
}

}  // namespace
}  // namespace padlink::test
