// Overlapped report reads and synchronous writes of the HID link, against a named pipe that
// plays the device: a whole report, a time-out with its cancelled read, a short and a failed read.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/win32_platform.h"
#include "win32_test_names.h"

namespace padlink::test {
namespace {

// Checks the platform's HID calls against a local named pipe instead of hardware. PipeDevice is
// the server end and must exist before HidOpen connects to its path as the client. The fixture
// holds a read handle on it, and each test sends, withholds or cuts off data and then checks the
// result of HidRead; the write test goes the other way, through Receive. Message mode keeps the
// bytes of one Send together, which is what makes a short report distinguishable from a late one.
class PipeDevice {
  public:
    PipeDevice() : path_("\\\\.\\pipe\\" + UniqueName("hid")) {
        // The 64-byte buffers hold a nine-byte report, so Send can finish before the same thread
        // goes on to call HidRead.
        server_ = CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 2, 64, 64,
                                   0, nullptr);
    }
    ~PipeDevice() { Close(); }

    const std::string& Path() const { return path_; }
    bool Valid() const { return server_ != INVALID_HANDLE_VALUE; }
    // One message from the device side.
    void Send(const uint8_t* bytes, DWORD n) {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(server_, bytes, n, &written, nullptr));
        ASSERT_EQ(written, n);
    }
    // Blocks until a message arrives, so the test must write first. A failed read gives 0.
    DWORD Receive(uint8_t* bytes, DWORD n) {
        DWORD got = 0;
        ReadFile(server_, bytes, n, &got, nullptr);
        return got;
    }
    void Close() {
        if (server_ != INVALID_HANDLE_VALUE) CloseHandle(server_);
        // Resetting the handle lets a test close the device early without the destructor closing
        // it a second time.
        server_ = INVALID_HANDLE_VALUE;
    }

  private:
    std::string path_;
    HANDLE server_ = INVALID_HANDLE_VALUE;
};

class Win32HidTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.Valid());
        read_ = plat_.HidOpen(device_.Path(), HidAccess::Read);
        ASSERT_NE(read_, nullptr);
    }
    // Runs before the members are destroyed, so the handle is closed while both the pipe and the
    // platform still exist.
    void TearDown() override { plat_.HidClose(read_); }

    Win32Platform plat_{Win32Options{}};
    PipeDevice device_;
    HidHandle* read_ = nullptr;
};

const uint8_t kReport[9] = {0, 0xFE, 1, 2, 3, 4, 5, 6, 0x42};

TEST_F(Win32HidTest, WholeReportIsRead) {
    device_.Send(kReport, 9);
    uint8_t got[9] = {};
    EXPECT_EQ(plat_.HidRead(read_, got, 100), HidReadResult::Report);
    EXPECT_EQ(std::memcmp(got, kReport, 9), 0);
}

TEST_F(Win32HidTest, IdleDeviceTimesOutAndTheNextReadGetsTheWholeReport) {
    uint8_t got[9] = {};
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(plat_.HidRead(read_, got, 100), HidReadResult::Timeout);
    // GetTickCount64 advances in coarse steps, so a wait of 100 ms may measure a little less; 90
    // allows for that.
    EXPECT_GE(GetTickCount64() - start, 90u);
    // The cancelled read has completed: it took nothing that the next read should get.
    device_.Send(kReport, 9);
    EXPECT_EQ(plat_.HidRead(read_, got, 100), HidReadResult::Report);
    EXPECT_EQ(std::memcmp(got, kReport, 9), 0);
}

TEST_F(Win32HidTest, FewerThanNineBytesIsAShortRead) {
    // The five bytes are a complete message, so the read ends with them instead of waiting for
    // four more and timing out.
    device_.Send(kReport, 5);
    uint8_t got[9] = {};
    EXPECT_EQ(plat_.HidRead(read_, got, 100), HidReadResult::Short);
}

TEST_F(Win32HidTest, DeviceGoneIsAFailedRead) {
    // Closing the server end breaks the pipe, which must be reported as Failed and not as an idle
    // device's Timeout.
    device_.Close();
    uint8_t got[9] = {};
    EXPECT_EQ(plat_.HidRead(read_, got, 100), HidReadResult::Failed);
}

TEST(Win32HidWriteTest, WriteHandleSendsAllNineBytes) {
    Win32Platform plat{Win32Options{}};
    PipeDevice device;
    ASSERT_TRUE(device.Valid());
    HidHandle* write = plat.HidOpen(device.Path(), HidAccess::Write);
    ASSERT_NE(write, nullptr);
    EXPECT_TRUE(plat.HidWrite(write, kReport));
    // Larger than a report, so that surplus bytes would show as a count above 9.
    uint8_t got[16] = {};
    EXPECT_EQ(device.Receive(got, sizeof got), 9u);
    EXPECT_EQ(std::memcmp(got, kReport, 9), 0);
    // The write handle is for output reports only.
    EXPECT_EQ(plat.HidRead(write, got, 10), HidReadResult::Failed);
    plat.HidClose(write);
}

TEST(Win32HidOpenTest, MissingDeviceCannotBeOpened) {
    Win32Platform plat{Win32Options{}};
    std::string path = "\\\\.\\pipe\\" + UniqueName("absent");
    EXPECT_EQ(plat.HidOpen(path, HidAccess::Read), nullptr);
    EXPECT_EQ(plat.HidOpen(path, HidAccess::Write), nullptr);
}

}  // namespace
}  // namespace padlink::test
