// The hidden main dialog against the recording backend: its start and the one connection, the
// removal probe, the device notifications, every orderly way out and the hidden test controls.
#include "app/padlink_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/share_block.h"
#include "core/system_state.h"
#include "device/command_channel.h"
#include "hid/sensor_link.h"
#include "platform/exit_codes.h"
#include "sim/firmware.h"
#include "support/driver_fixture.h"
#include "support/sensor_wire.h"
#include "support/temp_dir.h"

namespace padlink::test {
namespace {

// HW.txt with the sensor's ids 1a2b:3c4d; only the order of the values counts.
constexpr const char* kHwTxt =
    "R_Start 200\nH 1239\nR_Mode 22\nBuffThr 88\nR 0\nbwuse 0\nmaxW 16\nPreSet 0\nV 0\nSide 0\n"
    "CalAlg 0\ndL 0\ndR 0\ndT 0\ndB 0\nmaxOn 0\nBeepOn 1.0\nDotOn 1\nspX 0.0\nspY 0.0\n"
    "moveThr 0\nSpare22 0\nVInfo 0\nBar 1\nHoldMode 0\nSignKMode 0\nSpare27 0\nSpare28 0\n"
    "Spare29 0\nvendorID 1a2b\nproductID 3c4d\n";

// A sensor that is there and says nothing.
class QuietDevice : public FakeHidDevice {
  public:
    HidReadResult Read(uint8_t*, uint32_t) override { return HidReadResult::Timeout; }
    bool Write(const uint8_t*) override { return true; }
};

// Once switched on, runs every thread started at once on the caller's thread, in the caller's
// simulated time (the reader, started before, is served by the sensor wire instead).
class InlineThreads : public RecordingPlatform {
  public:
    void StartThread(void (*entry)(void*), void* arg) override {
        RecordingPlatform::StartThread(entry, arg);
        if (runInline) entry(arg);
    }
    bool runInline = false;
};

// A sensor that streams from the moment it is opened: its first read brings a no-light report.
class StreamingDevice : public FakeHidDevice {
  public:
    HidReadResult Read(uint8_t* report, uint32_t) override {
        if (reports++ > 0) return HidReadResult::Timeout;
        const uint8_t noLight[9] = {0, 0xFF, 0, 0, 0, 0, 0, 1, 0};
        std::copy(noLight, noLight + 9, report);
        return HidReadResult::Report;
    }
    bool Write(const uint8_t*) override { return true; }
    int reports = 0;
};

// The reader reads its first report the moment it is started, before the thread that opened
// the sensor goes on.
class ReaderReadsAtOnce : public RecordingPlatform {
  public:
    void StartThread(void (*entry)(void*), void* arg) override {
        RecordingPlatform::StartThread(entry, arg);
        if (ReaderActive() && !read_) {
            read_ = true;
            ReadStep();
        }
    }

  private:
    bool read_ = false;
};

class DialogTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        exeDir_.Write("HW.txt", kHwTxt);
        plat().SetExecutableDir(exeDir_.Path().string());
        exitPlatform_ = &plat();
        plat().SetExitHandler(ReportStateAndExit);
    }
    void TearDown() override {
        wire_.reset();
        // Plays the reader's way out for a sensor that OnInitDialog opened.
        LeaveReader();
        CloseSensor();
        DriverTest::TearDown();
    }
    InlineThreads* UseInlineThreads() {
        auto platform = std::make_unique<InlineThreads>();
        InlineThreads* threads = platform.get();
        UsePlatform(std::move(platform));
        exitPlatform_ = &plat();
        plat().SetExitHandler(ReportStateAndExit);
        return threads;
    }

    // A running sensor (or one that stays silent) behind the driver, after start-up has read
    // its E4 block: every report stores device code 0x5A again.
    void ConnectRunning(bool silent) {
        sim::FirmwareOptions options;
        options.silent = silent;
        firmware_ = std::make_unique<sim::Firmware>(options);
        wire_ = std::make_unique<SensorWire>(plat(), *firmware_, dialog_);
        sys.DeviceCode = 0x5A;
        sys.SystemRunning = 1;
        ShareStore(share().DeviceCode, 0x5A);
        ShareStore(share().DriverState, Running);
        ShareStore(share().LinkState, 1);
        plat().SleepMs(50);
        plat().ClearEvents();
    }

    // What the process leaves behind, before the fixture's own report: the link fields, whether
    // the send timer still runs, the debug lines and the simulated time of the end.
    static void ReportStateAndExit(int code) {
        int debugLines = 0;
        for (const std::string& event : exitPlatform_->Events())
            debugLines += event.rfind("debug ", 0) == 0;
        std::fprintf(stderr, "LinkState=%d DeviceCode=%d timer=%d debug-lines=%d exit-ms=%llu\n",
                     ShareLoad(lpShare->LinkState), ShareLoad(lpShare->DeviceCode),
                     exitPlatform_->TimerRunning() ? 1 : 0, debugLines,
                     static_cast<unsigned long long>(exitPlatform_->NowMs()));
        ReportAndExit(code);
    }

    static inline RecordingPlatform* exitPlatform_ = nullptr;
    TempDir exeDir_;
    QuietDevice quiet_;
    StreamingDevice streaming_;
    std::unique_ptr<sim::Firmware> firmware_;
    std::unique_ptr<SensorWire> wire_;
};

TEST_F(DialogTest, InitOpensTheBlockConnectsAndStartsStartUpHalfASecondLater) {
    auto* block =
        static_cast<ShareBlock*>(plat().PreCreateSection(kShareBlockName, kShareBlockSize));
    plat().AddHidDevice({"sensor", 0x1A2B, 0x3C4D}, &quiet_);
    std::vector<int32_t> states;
    plat().AddTimeHook([&](uint64_t) {
        if (lpShare != block) return;
        int32_t state = ShareLoad(block->DriverState);
        if (states.empty() || states.back() != state) states.push_back(state);
    });

    EXPECT_TRUE(dialog_.OnInitDialog());

    std::vector<std::string> steps;
    for (const std::string& line : plat().Lines()) {
        std::string body = line.substr(line.find(' ') + 1);
        if (body.rfind("debug ", 0) != 0 || body == "debug USB: Data file ok." ||
            body == "debug vendorID=1a2b, productID=3c4d" || body == "debug Connected!") {
            steps.push_back(line);
        }
    }
    // Block, settings, a closed and reopened sensor with its reader, then the start-up thread.
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "0 debug USB: Data file ok.", "0 sleep 200", "200 sleep 200",
                         "400 debug vendorID=1a2b, productID=3c4d", "400 thread",
                         "400 debug Connected!", "400 sleep 500", "900 thread"}));
    EXPECT_EQ(lpShare, block);
    EXPECT_EQ(states, (std::vector<int32_t>{BlockReady, Connected}));
    EXPECT_EQ(ShareLoad(block->DriverState), Connected);
    EXPECT_EQ(ShareLoad(block->LinkState), 1);
    EXPECT_TRUE(plat().TimerRunning());
    EXPECT_FALSE(dialog_.WriteFailed.load());
    // Start-up owns the command channel: a calibration request waits until it has finished.
    EXPECT_TRUE(ChannelClaimed());
    EXPECT_EQ(sys.SystemRunning.load(), 0);
}

// The companion asked before the driver started, and the first report comes the moment the
// sensor is opened: start-up already owns the channel, so the request waits for it to finish.
TEST_F(DialogTest, RequestPendingAtTheStartWaitsForStartUpThoughTheSensorStreamsAtOnce) {
    UsePlatform(std::make_unique<ReaderReadsAtOnce>());
    exitPlatform_ = &plat();
    plat().SetExitHandler(ReportStateAndExit);
    plat().SetExecutableDir(exeDir_.Path().string());
    auto* block =
        static_cast<ShareBlock*>(plat().PreCreateSection(kShareBlockName, kShareBlockSize));
    ShareStore(block->CalibF, 1);
    plat().AddHidDevice({"sensor", 0x1A2B, 0x3C4D}, &streaming_);

    EXPECT_TRUE(dialog_.OnInitDialog());

    EXPECT_EQ(streaming_.reports, 1);  // the report did come before Connect went on
    EXPECT_EQ(ShareLoad(block->CalibF), 1);
    EXPECT_EQ(ShareLoad(block->DriverState), Connected);
    EXPECT_EQ(Only("thread"), (std::vector<std::string>{"thread", "thread"}));  // reader, start-up
    for (const std::string& line : Only("debug")) EXPECT_NE(line, "debug Stop running");
    EXPECT_TRUE(ChannelClaimed());
    EXPECT_EQ(sys.SystemRunning.load(), 0);
}

// Nothing may own the channel before the one connection; if something does, the driver says
// so and ends before it opens the sensor, rather than start a second worker on the channel.
TEST_F(DialogTest, ChannelOwnedAtConnectionEndsTheDriverBeforeTheSensorIsOpened) {
    plat().PreCreateSection(kShareBlockName, kShareBlockSize);
    plat().AddHidDevice({"sensor", 0x1A2B, 0x3C4D}, &quiet_);
    ChannelLease owner = TryClaimChannel();
    ASSERT_TRUE(owner);
    EXPECT_EXIT(dialog_.OnInitDialog(), ::testing::ExitedWithCode(exit_code::kFailed),
                "LinkState=-1 DeviceCode=0 timer=0 .*\n"
                "200 sleep 200\n"
                "400 debug Command channel in use!\n"
                "400 tone 300 300 on\n"
                "700 debug GlidexHID Exit\n"
                "700 exit 1\n"
                "DriverState=-1 ");
}

// Why no sensor was had decides the exit code. The driver names the ids it looked for and
// their file; what only the platform knows (a device node, an address) the platform says.
struct NoSensorCase {
    const char* name;
    HidFailure failure;
    int code;
    const char* notices;  // the person's lines after the report, as a pattern
};

void PrintTo(const NoSensorCase& c, std::ostream* os) {
    *os << c.name;
}

class NoSensorTest : public DialogTest, public ::testing::WithParamInterface<NoSensorCase> {};

TEST_P(NoSensorTest, EndsTheDriverWithTheLowToneAtStateMinusOneAndItsCode) {
    const NoSensorCase& c = GetParam();
    plat().PreCreateSection(kShareBlockName, kShareBlockSize);
    plat().SetHidFailure(c.failure);
    const std::string code = std::to_string(c.code);
    EXPECT_EXIT(dialog_.OnInitDialog(), ::testing::ExitedWithCode(c.code),
                "LinkState=-1 DeviceCode=0 timer=0 .*\n"
                "400 debug vendorID=1a2b, productID=3c4d\n"
                "400 tone 300 300 on\n"
                "700 debug GlidexHID Exit\n"
                "700 exit " +
                    code + "\nDriverState=-1 [^\n]* code=" + code + "\n" + c.notices + "$");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, NoSensorTest,
    ::testing::Values(
        NoSensorCase{"NoDevice", HidFailure::NoDevice, exit_code::kNoSensor,
                     "notice error: no sensor with vendor id 0x1a2b and product id 0x3c4d is "
                     "plugged in \\(the ids of [^\n]*HW\\.txt\\); plug the sensor in, or copy the "
                     "system HW\\.txt and change its last two values, vendorID and productID, to "
                     "the sensor's ids\n"},
        NoSensorCase{"NoAccess", HidFailure::NoAccess, exit_code::kNoAccess, ""},
        NoSensorCase{"CannotConnect", HidFailure::CannotConnect, exit_code::kCannotConnect, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    bool cancel;  // the platform cancels the dialog; else the "Exit" button
    const char* expected;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogEndTest : public DialogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DialogEndTest, EndsTheProcessWithCodeZero) {
    const EndCase& c = GetParam();
    ConnectRunning(false);
    // The reader thread leaves its loop as soon as it is told; until then reports keep coming.
    LeaveReader();
    EXPECT_EXIT(c.cancel ? dialog_.OnCancel() : dialog_.OnCommand(1), ::testing::ExitedWithCode(0),
                c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DialogEndTest,
    ::testing::Values(
        // "Exit" sounds nothing and leaves the link fields as they were.
        EndCase{"ExitButton", false,
                "LinkState=1 DeviceCode=90 timer=0 debug-lines=1 .*\n"
                "50 debug GlidexHID Exit\n50 exit 0\nDriverState=-1 "},
        EndCase{"Cancel", true,
                "LinkState=-1 DeviceCode=0 timer=0 debug-lines=1 .*\n"
                "50 tone 300 300 on\n.*350 debug GlidexHID Exit\n350 exit 0\nDriverState=-1 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, RemovalOfAnotherDeviceLeavesTheDriverRunning) {
    ConnectRunning(false);
    dialog_.OnDeviceChange(0x8004);
    EXPECT_EQ(Only("sleep"), std::vector<std::string>{"sleep 200"});
    EXPECT_EQ(Only("debug"), std::vector<std::string>{});
    EXPECT_EQ(ShareLoad(share().DeviceCode), 0x5A);
    EXPECT_EQ(ShareLoad(share().DriverState), Running);
}

struct RemovalCase {
    const char* name;
    bool threadsRun;
    bool writesFail;
    const char* expected;
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.name;
}

class RemovalTest : public DialogTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalTest, SilentSensorIsTakenToBeGone) {
    const RemovalCase& c = GetParam();
    InlineThreads* threads = c.threadsRun ? UseInlineThreads() : nullptr;
    ConnectRunning(true);
    if (threads != nullptr) threads->runInline = true;
    if (c.writesFail) wire_->FailWrites();
    // Without a debug line and without stopping the timer; the flush goes out on the way.
    // A sensor pulled out is no failure: the person reads why the driver ended, the code is 0.
    EXPECT_EXIT(
        dialog_.OnDeviceChange(0x8004), ::testing::ExitedWithCode(0),
        std::string(c.expected) + "\nnotice info: the sensor was unplugged; the driver ends\n$");
}

INSTANTIATE_TEST_SUITE_P(
    Probe, RemovalTest,
    ::testing::Values(
        RemovalCase{"FlushSent", true, false,
                    "LinkState=1 DeviceCode=0 timer=1 debug-lines=0 exit-ms=3250\n.*"
                    "DriverState=-1 hid-out=[0-9]+ flush-bytes=600 .*code=0"},
        // A flush that never leaves holds the end back at most four seconds.
        RemovalCase{"FlushNeverDone", false, false,
                    "LinkState=1 DeviceCode=0 timer=1 debug-lines=0 exit-ms=4255\n.*"
                    "DriverState=-1 hid-out=[0-9]+ flush-bytes=0 .*code=0"},
        // Nothing can be sent to a sensor that refuses writes: no waiting for the flush.
        RemovalCase{"WritesFail", false, true,
                    "LinkState=1 DeviceCode=0 timer=1 debug-lines=1 exit-ms=2[0-9][0-9]\n.*"
                    "USB write error!.*DriverState=-1 .*code=0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoticeCase {
    uint32_t event;
    std::vector<std::string> events;
};

class DeviceNoticeTest : public DialogTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(DeviceNoticeTest, OnlyNamesTheEvent) {
    ConnectRunning(false);
    dialog_.OnDeviceChange(GetParam().event);
    EXPECT_EQ(plat().Events(), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Events, DeviceNoticeTest,
                         ::testing::Values(NoticeCase{0x0017, {"debug Querychangeconfig"}},
                                           NoticeCase{0x8003, {"debug Remove pending"}},
                                           NoticeCase{0x8005, {"debug DeviceTypeSpecific"}},
                                           NoticeCase{0xFFFF, {"debug Userdefined"}},
                                           // An arrival, or anything else, changes nothing.
                                           NoticeCase{0x8000, {}}, NoticeCase{0x0007, {}}));

TEST_F(DialogTest, TestControlsReplaceWhatIsQueuedWithOneCommandByte) {
    ScriptedSensor sensor;
    wire_ = std::make_unique<SensorWire>(plat(), sensor, dialog_);
    const uint8_t pending[4] = {'c', 0x35, 0x00, 0x18};
    QueueCommand(pending, 4);

    dialog_.OnCommand(1006);
    EXPECT_EQ(channel.SendBuff_Len.load(), 1);
    EXPECT_EQ(channel.SendBuff_Pos.load(), 0);
    plat().Advance(15);
    // The byte sent stays at the front of the buffer: the next click toggles to 'p', then back.
    dialog_.OnCommand(1006);
    plat().Advance(15);
    dialog_.OnCommand(1006);
    plat().Advance(15);
    dialog_.OnCommand(1007);
    plat().Advance(15);

    EXPECT_EQ(sensor.received, (std::vector<uint8_t>{'r', 'p', 'r', 'd'}));
    EXPECT_EQ(Only("debug"), (std::vector<std::string>{"debug Send r/p", "debug Send r/p",
                                                       "debug Send r/p", "debug Send d"}));
}

}  // namespace
}  // namespace padlink::test
