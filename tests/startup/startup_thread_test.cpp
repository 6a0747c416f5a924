// The start-up sequence against the simulated firmware in simulated time: the states it passes,
// its tones and output lines, what it writes into the sensor, and its early and fatal ends.
#include "startup/startup_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/driver_mode.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/camera_setup.h"
#include "device/command_channel.h"
#include "platform/exit_codes.h"
#include "settings/hw_settings.h"
#include "sim/firmware.h"
#include "support/driver_fixture.h"
#include "support/sensor_wire.h"
#include "support/stored_calibration.h"
#include "support/temp_dir.h"
#include "tables/cal_record.h"
#include "tables/reference_grid.h"

namespace padlink::test {
namespace {

using Kind = sim::FirmwareEvent::Kind;

const char* const kRejectedText =
    "Calibration data channel seems incorrect. \\nPlease do Calibration or try to restart the "
    "program...\\n";

// The world in front of the camera: nothing to see; it keeps what the firmware carried out.
class EventLog : public sim::Scene {
  public:
    int NextFrame(sim::SensorLight*, int) override { return 0; }
    void OnEvent(const sim::FirmwareEvent& event) override { events_.push_back(event); }
    int Count(Kind kind) const {
        return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                              [kind](const auto& e) { return e.kind == kind; }));
    }

  private:
    std::vector<sim::FirmwareEvent> events_;
};

// The sensor as Connect leaves it to the start-up thread: opened, the send timer running,
// DriverState 2 and the command channel reserved for start-up. cam.dat lies beside the
// executable; E4Config.txt and config.txt, when a test writes them, in the working folder.
class StartupTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        exeDir_.Write("cam.dat", "35 00 18\n09 00 D0\n09 00 D0\n");
        plat().SetExecutableDir(exeDir_.Path().string());
        cwd_ = std::make_unique<ScopedWorkingDir>(workDir_.Path());
    }
    void TearDown() override {
        wire_.reset();
        cwd_.reset();
        DriverTest::TearDown();
    }

    void Connect(const sim::Flash& flash, sim::FirmwareOptions options = {}) {
        firmware_ = std::make_unique<sim::Firmware>(options, &log_);
        firmware_->SetFlash(flash);
        wire_ = std::make_unique<SensorWire>(plat(), *firmware_, dialog_);
        ShareStore(share().DriverState, Connected);
        lease_ = TryClaimChannel();
        ASSERT_TRUE(lease_);
        SampleState();
        plat().AddTimeHook([this](uint64_t) { SampleState(); });
    }

    // Runs the sequence on this thread; the state it ends in is the last one sampled.
    WorkerEnd Start() {
        WorkerEnd result = RunWorker(Worker::Startup, std::move(lease_));
        SampleState();
        return result;
    }

    // DriverState every millisecond; each value once, in the order they came.
    void SampleState() {
        int32_t state = ShareLoad(share().DriverState);
        if (states_.empty() || states_.back() != state) states_.push_back(state);
    }

    // Tones, standard output and the debug lines that mark the sequence's steps, in order.
    std::vector<std::string> Milestones() {
        const std::vector<std::string> marks = {"debug DownE4", "debug System running ......",
                                                "debug GlidexHID Exit",
                                                std::string("debug ") + kRejectedText};
        std::vector<std::string> out;
        for (const std::string& event : plat().Events()) {
            if (event.rfind("tone ", 0) == 0 || event.rfind("stdout ", 0) == 0 ||
                std::find(marks.begin(), marks.end(), event) != marks.end()) {
                out.push_back(event);
            }
        }
        return out;
    }
    bool HasDebug(const std::string& prefix) {
        for (const std::string& event : Only("debug"))
            if (event.rfind("debug " + prefix, 0) == 0) return true;
        return false;
    }

    TempDir exeDir_;
    TempDir workDir_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
    EventLog log_;
    std::unique_ptr<sim::Firmware> firmware_;
    ChannelLease lease_;  // the channel, as the connection claims it for start-up
    std::unique_ptr<SensorWire> wire_;
    std::vector<int32_t> states_;
};

struct StartCase {
    const char* name;
    uint8_t type;
    unsigned garble;
    int cameraWrites;
    std::vector<std::string> milestones;
    const char* downCal;
    const char* calibration = "valid";  // the fact padlinkctl reads
    const char* warning = nullptr;      // the person's line beside the start's
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredRecordStartTest : public StartupTest,
                              public ::testing::WithParamInterface<StartCase> {};

TEST_P(StoredRecordStartTest, InstallsTheRecordAndRuns) {
    const StartCase& c = GetParam();
    sim::FirmwareOptions options;
    options.type = c.type;
    options.garble = c.garble;
    Connect(CalibratedFlash(), options);

    EXPECT_EQ(Start(), WorkerEnd::Running);

    EXPECT_EQ(states_, (std::vector<int32_t>{Connected, TypeChecked, Configured, Running}));
    EXPECT_EQ(Milestones(), c.milestones);
    EXPECT_EQ(sys.SystemRunning.load(), 1);
    EXPECT_TRUE(firmware_->Running());
    EXPECT_FALSE(ChannelClaimed());
    EXPECT_EQ(log_.Count(Kind::RegisterWrite), c.cameraWrites);
    EXPECT_EQ(log_.Count(Kind::MiraCam), 0);
    EXPECT_TRUE(HasDebug(c.downCal)) << c.downCal;
    // The E4 block is published, and the stored grid and points are the active calibration.
    EXPECT_EQ(share().DeviceCode, 0x5A);
    EXPECT_EQ(sys.DeviceCode.load(), 0x5A);
    EXPECT_EQ(share().EncBytes[0], 0x50);
    EXPECT_EQ(share().EncBytes[4], 0x4B);
    EXPECT_EQ(share().refNx, 4);
    EXPECT_EQ(share().refNy, 3);
    EXPECT_EQ(share().sideSpace, 5);
    sim::CalRecordBytes record = RecordForCamera();
    EXPECT_DOUBLE_EQ(activeCal.UlB[0], (record[3] + 256 * record[4]) / 65.0);
    EXPECT_DOUBLE_EQ(activeCal.VlB[11], (record[3 + 24 + 22] + 256 * record[3 + 24 + 23]) / 65.0);
    // The person hears which sensor runs; padlinkctl reads its ids and a valid calibration.
    const std::string family = (c.type & 0xF0) < 0x30 ? "Mira" : "Zeto";
    char type[8];
    std::snprintf(type, sizeof type, "0x%02x", c.type);
    std::vector<std::string> notices = {"info: started: sensor vid 0x1a2b pid 0x3c4d, " + family +
                                        " family, type " + type + ", version 2"};
    if (c.warning != nullptr) notices.push_back(std::string("warning: ") + c.warning);
    EXPECT_EQ(plat().Notices(), notices);
    EXPECT_EQ(plat().Fact("sensor"), "vid 0x1a2b pid 0x3c4d");
    EXPECT_EQ(plat().Fact("calibration"), c.calibration);
}

const std::vector<std::string> kNormalStart = {
    "debug DownE4",    "tone 800 200 on",      "tone 800 200 on",
    "tone 800 200 on", "stdout Channel ok\\n", "debug System running ......",
    "tone 1000 100 on"};

INSTANTIATE_TEST_SUITE_P(
    Families, StoredRecordStartTest,
    ::testing::Values(
        // The five start-up writes and the three of cam.dat configure the Zeto camera.
        StartCase{"Zeto", 0x41, 0, 8, kNormalStart, "DownCal=1,  3  5  d "},
        StartCase{"Mira", 0x21, 0, 0, kNormalStart, "DownCal=1,  3  5  d "},
        // A record with a bad checksum is installed when its grid is accepted: the sensor is its
        // only store. It is published as suspect, and the person told how to settle it.
        StartCase{"ZetoRecordChecksumWrong", 0x41, sim::kGarbleRecord, 8, kNormalStart,
                  "DownCal=0,  3  5  d ", "suspect",
                  "the calibration stored in the sensor failed its checksum; it is in use, and "
                  "`padlinkctl check` shows whether it is still good, or `padlinkctl calibrate` "
                  "makes a new one"},
        // A refused sensing window: neither its tone nor "Channel ok", and still running.
        StartCase{"ZetoWindowRefused",
                  0x41,
                  sim::kGarbleWindow,
                  8,
                  {"debug DownE4", "tone 800 200 on", "tone 800 200 on",
                   "debug System running ......", "tone 1000 100 on"},
                  "DownCal=1,  3  5  d "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, BlankSensorIsToldToBeCalibratedAndStillRuns) {
    Connect(sim::NewDeviceFlash());

    Start();

    EXPECT_EQ(states_, (std::vector<int32_t>{Connected, TypeChecked, Configured, Running}));
    EXPECT_EQ(Milestones(),
              (std::vector<std::string>{"debug DownE4", "tone 800 200 on",
                                        std::string("debug ") + kRejectedText,
                                        std::string("stdout ") + kRejectedText, "tone 300 500 on",
                                        "debug System running ......", "tone 1000 100 on"}));
    EXPECT_TRUE(HasDebug("refN error!"));
    // No tables and no sensing window for a refused record; the grid falls back to 4 x 3.
    EXPECT_EQ(log_.Count(Kind::WindowAccepted), 0);
    EXPECT_EQ(share().refNx, 4);
    EXPECT_EQ(share().refNy, 3);
    EXPECT_EQ(share().sideSpace, 5);
    EXPECT_EQ(sys.SystemRunning.load(), 1);
    EXPECT_EQ(plat().Notices(),
              (std::vector<std::string>{
                  "info: started: sensor vid 0x1a2b pid 0x3c4d, Zeto family, type 0x41, version 2",
                  "warning: the sensor holds no usable calibration: run `padlinkctl calibrate`"}));
    EXPECT_EQ(plat().Fact("calibration"), "blank");
}

struct TrimCase {
    const char* name;
    const char* e4Config;  // null: no E4Config.txt
    uint8_t storedTrims[3];
    bool written;
};

void PrintTo(const TrimCase& c, std::ostream* os) {
    *os << c.name;
}

class TrimTest : public StartupTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(TrimTest, TrimsOfTheE4BlockReachTheCamera) {
    const TrimCase& c = GetParam();
    if (c.e4Config != nullptr) workDir_.Write("E4Config.txt", c.e4Config);
    // A blank record: the trims are all there is to see, and no tables are built.
    sim::Flash flash = sim::NewDeviceFlash();
    std::copy(c.storedTrims, c.storedTrims + 3, flash.e4.begin() + 10);
    sim::SealE4(flash.e4.data());
    Connect(flash);

    Start();

    // Trims 0xFB, 0x00, 0x01 in bytes 10 to 12 give dG -4, dRow 2 and dCol 4.
    EXPECT_EQ(camTrims.dG, -4);
    EXPECT_EQ(camTrims.dRow, 2);
    EXPECT_EQ(camTrims.dCol, 4);
    EXPECT_TRUE(HasDebug("dG=0xfb=-4 / 2 / 4"));
    EXPECT_EQ(firmware_->Register(0x35), 0x18 - 4);
    EXPECT_EQ(firmware_->Register(0x01), hw.R_Start + 2);
    EXPECT_EQ(firmware_->Register(0x02), 0x20 + 4);
    EXPECT_EQ(firmware_->FlashContents().e4[10], 0xFB);
    EXPECT_EQ(log_.Count(Kind::E4Stored), c.written ? 1 : 0);
    EXPECT_EQ(HasDebug("ENC="), c.written);
    EXPECT_EQ(HasDebug("No E4 file"), !c.written);
    int reads = 0;
    for (const std::string& event : Only("debug")) reads += event.rfind("debug E4 read:", 0) == 0;
    EXPECT_EQ(reads, c.written ? 2 : 1);
    if (c.written) {
        EXPECT_TRUE(HasDebug("ENC=5a 51 44 4c 4e 4b  1  0  0  7 dG=fb dR= 0 dC= 1"));
        // The block read back after the write is the one published.
        EXPECT_EQ(share().EncBytes[0], 0x51);
    }
    EXPECT_EQ(ShareLoad(share().DriverState), Running);
}

INSTANTIATE_TEST_SUITE_P(
    E4, TrimTest,
    ::testing::Values(TrimCase{"StoredInTheBlock", nullptr, {0xFB, 0x00, 0x01}, false},
                      // Gain -4 and the halved trims 1 and 2 are kept one lower: 0xFB, 0x00, 0x01.
                      TrimCase{"FromE4ConfigTxt",
                               "5a 51 44 4c 4e 4b 01 00 00 07\n-4\n1 2\n",
                               {0xFF, 0xFF, 0xFF},
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, MiraSensorReadsNoE4ConfigAndDerivesNoTrims) {
    workDir_.Write("E4Config.txt", "5a 51 44 4c 4e 4b 01 00 00 07\n-4\n1 2\n");
    sim::FirmwareOptions options;
    options.type = 0x21;
    Connect(sim::NewDeviceFlash(), options);

    Start();

    EXPECT_EQ(log_.Count(Kind::E4Stored), 0);
    EXPECT_FALSE(HasDebug("No E4 file"));
    EXPECT_FALSE(HasDebug("ENC="));
    EXPECT_FALSE(HasDebug("dG="));
    EXPECT_EQ(camTrims.dG, 0);
    EXPECT_EQ(ShareLoad(share().DriverState), Running);
}

// A config.txt asking for a calibration on a 4 x 3 grid with margin divisor 5.
constexpr const char* kConfigAsking = "3 5 1.34 1\n";

TEST_F(StartupTest, StandAloneConfigRequestEndsStartUpConfiguredForTheNextReport) {
    sys.StandAlone = 1;
    workDir_.Write("config.txt", kConfigAsking);
    Connect(CalibratedFlash());

    EXPECT_EQ(Start(), WorkerEnd::RequestWaiting);

    EXPECT_EQ(states_, (std::vector<int32_t>{Connected, TypeChecked, Configured}));
    EXPECT_TRUE(HasDebug("refN=4,3, sideSpace=5, CalibF=1"));
    EXPECT_FALSE(HasDebug("DownCal="));
    EXPECT_EQ(sys.SystemRunning.load(), 0);
    EXPECT_FALSE(ChannelClaimed());
    EXPECT_EQ(share().CalibF, 1);

    // The sensor is let run again, and its next report takes the request.
    plat().ClearEvents();
    plat().SleepMs(50);
    EXPECT_EQ(ShareLoad(share().DriverState), Calibrating);
    EXPECT_EQ(share().CalibF, 0);
    EXPECT_EQ(Only("thread"), std::vector<std::string>{"thread"});
}

TEST_F(StartupTest, WithTheCompanionConfigTxtIsNotRead) {
    workDir_.Write("config.txt", kConfigAsking);
    Connect(sim::NewDeviceFlash());

    Start();

    EXPECT_FALSE(HasDebug("refN="));
    EXPECT_EQ(share().CalibF, 0);
    EXPECT_EQ(ShareLoad(share().DriverState), Running);
}

TEST_F(StartupTest, RequestDuringStartUpWaitsUntilStartUpHasEnded) {
    Connect(CalibratedFlash());
    // The companion asks as soon as the type is known; reports keep coming meanwhile.
    plat().AddTimeHook([this](uint64_t) {
        if (ShareLoad(share().DriverState) == TypeChecked) ShareStore(share().CalibF, 1);
    });

    Start();

    EXPECT_EQ(Only("thread"), std::vector<std::string>{});
    EXPECT_EQ(states_, (std::vector<int32_t>{Connected, TypeChecked, Configured}));
    EXPECT_EQ(share().CalibF, 1);
    plat().SleepMs(50);
    EXPECT_EQ(ShareLoad(share().DriverState), Calibrating);
    EXPECT_EQ(Only("thread"), std::vector<std::string>{"thread"});
}

struct LateRequestCase {
    const char* name;
    sim::Flash flash;
    // The grid the start-up tables are laid out on: the record's, or the fallback for a
    // refused record.
    int columns, rows, marginX, marginY;
};

void PrintTo(const LateRequestCase& c, std::ostream* os) {
    *os << c.name;
}

class LateRequestTest : public StartupTest,
                        public ::testing::WithParamInterface<LateRequestCase> {};

// The companion asks for a 4 x 4 run with margin divisor 6 right after start-up has looked for a
// request, while the stored record is read.
TEST_P(LateRequestTest, RequestAfterTheCheckKeepsItsGridForTheRun) {
    const LateRequestCase& c = GetParam();
    Connect(c.flash);
    bool asked = false;
    plat().AddTimeHook([this, &asked](uint64_t) {
        if (asked || ShareLoad(share().DriverState) != Configured) return;
        asked = true;
        ShareStore(share().refNx, 4);
        ShareStore(share().refNy, 4);
        ShareStore(share().sideSpace, 6);
        ShareStore(share().CalibF, 1);
    });

    Start();

    EXPECT_TRUE(HasDebug("DownCal=")) << "the request came before start-up's check";
    EXPECT_EQ(states_, (std::vector<int32_t>{Connected, TypeChecked, Configured, Running}));
    // The block still holds the request for the run ...
    EXPECT_EQ(share().refNx, 4);
    EXPECT_EQ(share().refNy, 4);
    EXPECT_EQ(share().sideSpace, 6);
    EXPECT_EQ(share().CalibF, 1);
    // ... while the tables of start-up are laid out on the record's grid.
    EXPECT_EQ(grid.refNx, c.columns);
    EXPECT_EQ(grid.refNy, c.rows);
    EXPECT_EQ(grid.RefPixX[0], c.marginX);
    EXPECT_EQ(grid.RefPixY[0], c.marginY);

    // The next report takes the request, with the grid the companion wrote.
    plat().SleepMs(50);
    EXPECT_EQ(ShareLoad(share().DriverState), Calibrating);
    EXPECT_EQ(Only("thread"), std::vector<std::string>{"thread"});
    EXPECT_EQ(share().refNx, 4);
    EXPECT_EQ(share().refNy, 4);
    EXPECT_EQ(share().sideSpace, 6);
}

// On the 1024 x 768 screen: 5 x 3 with divisor 4 has margins 204 / 4 and 256 / 4; the fallback
// 4 x 3 with divisor 5 has 256 / 5 both ways (the request's would be 256 / 6 and 192 / 6).
INSTANTIATE_TEST_SUITE_P(
    Record, LateRequestTest,
    ::testing::Values(LateRequestCase{"Accepted", CalibratedFlash({}, {5, 3, 4}), 5, 3, 51, 64},
                      LateRequestCase{"Refused", sim::NewDeviceFlash(), 4, 3, 51, 51}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnknownCase {
    const char* name;
    unsigned garble;
    bool silent;
    int code;            // the driver's exit code
    const char* notice;  // the person's line
};

void PrintTo(const UnknownCase& c, std::ostream* os) {
    *os << c.name;
}

class UnknownTypeTest : public StartupTest, public ::testing::WithParamInterface<UnknownCase> {
  protected:
    static inline RecordingPlatform* exitPlatform_ = nullptr;

    // Prints whether the fatal reply time-out was reached, then the fixture's own report.
    static void ReportTimeOutAndExit(int code) {
        bool timedOut = false;
        for (const std::string& event : exitPlatform_->Events())
            timedOut = timedOut || event == "debug Data reading error -- exit! ";
        std::fprintf(stderr, "reply-time-out=%d LinkState=%d DeviceCode=%d\n", timedOut ? 1 : 0,
                     ShareLoad(lpShare->LinkState), ShareLoad(lpShare->DeviceCode));
        ReportAndExit(code);
    }
};

TEST_P(UnknownTypeTest, EndsTheDriverAtStateTwoWithTheFlush) {
    const UnknownCase& c = GetParam();
    sim::FirmwareOptions options;
    options.garble = c.garble;
    options.silent = c.silent;
    Connect(CalibratedFlash(), options);
    // The block as Connect leaves it, with the device code an earlier run left behind.
    ShareStore(share().LinkState, 1);
    ShareStore(share().DeviceCode, 0x5A);
    exitPlatform_ = &plat();
    plat().SetExitHandler(ReportTimeOutAndExit);
    EXPECT_EXIT(Start(), ::testing::ExitedWithCode(c.code),
                "reply-time-out=0 LinkState=-1 DeviceCode=0\n.* debug GlidexHID Exit\n.* exit " +
                    std::to_string(c.code) +
                    "\n"
                    "DriverState=2 hid-out=[0-9]+ flush-bytes=600 polls=[0-9]+ code=" +
                    std::to_string(c.code) + "\nnotice error: " + c.notice + "\n$");
}

INSTANTIATE_TEST_SUITE_P(
    Type, UnknownTypeTest,
    ::testing::Values(UnknownCase{"WrongComplement", sim::kGarbleType, false,
                                  exit_code::kUnknownType, "the sensor's type is unknown: .*"},
                      UnknownCase{"NoAnswer", 0, true, exit_code::kSilentSensor,
                                  "the sensor does not answer; .*"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace padlink::test
