// Camera setup: trims on the register frames, the start-up writes, raise and restore.
#include "device/camera_setup.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/share_block.h"
#include "settings/hw_settings.h"
#include "sim/firmware.h"
#include "support/driver_fixture.h"
#include "support/sensor_wire.h"
#include "support/temp_dir.h"

namespace padlink::test {
namespace {

// Checks camera setup by what reaches a sensor: trimmed frames, the start-up writes, and raise and
// restore. Connect builds simulated firmware of a given type, wires it to the platform and dialog,
// and points the executable directory at a temporary one, so cam.dat is whatever the test puts
// there. The tests then compare the firmware's registers with the recorded debug lines and sleeps.
// The trim test works on bare frames without a sensor, and the last test wires a silent one of its
// own.
struct TrimCase {
    uint8_t in[4];
    int32_t gain, row, col;
    uint8_t out[4];
    const char* debug;  // null: no line
};

class CameraTest : public DriverTest {
  protected:
    void Connect(uint8_t type) {
        sim::FirmwareOptions options;
        options.type = type;
        options.runAtPowerUp = false;
        firmware_ = std::make_unique<sim::Firmware>(options);
        wire_ = std::make_unique<SensorWire>(plat(), *firmware_, dialog_);
        ShareStore(share().Type, type);
        plat().SetExecutableDir(dir_.Path().string());
    }
    void TearDown() override {
        // The wire was built on the platform and the dialog, so it is taken down before the base
        // class does its own clean-up.
        wire_.reset();
        DriverTest::TearDown();
    }
    std::vector<std::string> Debug() {
        std::vector<std::string> out;
        // Drops the six characters of "debug " in front of the text.
        for (const std::string& event : Only("debug")) out.push_back(event.substr(6));
        return out;
    }

    TempDir dir_;
    std::unique_ptr<sim::Firmware> firmware_;
    std::unique_ptr<SensorWire> wire_;
};

TEST_F(CameraTest, TrimsGoOnTheirRegistersOnly) {
    // Bytes 2 and 3 of a frame are the register's value, high byte first. 200 - 250 would be
    // negative and stops at 0; 0x18 - 5 is 0x13; 0xFE + 4 is 258, which carries into the high byte
    // as 01 02. The debug text shows only the low byte in hex, hence "0x 2=258". A trim of 0 still
    // gives a line, while register 0x09 has no trim and gives none.
    const TrimCase cases[] = {
        {{'c', 0x01, 0x00, 0xC8}, 0, 0, 0, {'c', 0x01, 0x00, 0xC8}, "new rowStart=0xc8=200 "},
        {{'c', 0x01, 0x00, 0xC8}, 0, -250, 0, {'c', 0x01, 0x00, 0x00}, "new rowStart=0x 0=0 "},
        {{'c', 0x35, 0x00, 0x18}, -5, 0, 0, {'c', 0x35, 0x00, 0x13}, "new Gain=0x13=19 "},
        {{'c', 0x02, 0x00, 0xFE}, 0, 0, 4, {'c', 0x02, 0x01, 0x02}, "new colStart=0x 2=258 "},
        {{'c', 0x09, 0x00, 0xD0}, 9, 9, 9, {'c', 0x09, 0x00, 0xD0}, nullptr},
    };
    for (const TrimCase& c : cases) {
        // Earlier cases leave their debug lines behind, and Debug must return only this one's.
        plat().ClearEvents();
        camTrims.dG = c.gain;
        camTrims.dRow = c.row;
        camTrims.dCol = c.col;
        uint8_t frame[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        ApplyTrim(frame);
        EXPECT_EQ(std::vector<uint8_t>(frame, frame + 4), std::vector<uint8_t>(c.out, c.out + 4));
        EXPECT_EQ(Debug(), c.debug != nullptr ? std::vector<std::string>{c.debug}
                                              : std::vector<std::string>{});
    }
}

TEST_F(CameraTest, StartUpWritesTheWindowThenCamDatWithTrims) {
    Connect(0x41);
    hw.R_Start = 200;
    hw.H = 0x1E0;
    hw.R_Mode = 0x11;
    camTrims.dG = -5;
    camTrims.dRow = 2;
    camTrims.dCol = 4;
    SetupCamFromDat();
    // 200 from R_Start plus the row trim of 2.
    EXPECT_EQ(firmware_->Register(0x01), 202);
    EXPECT_EQ(firmware_->Register(0x02), 0x24);
    EXPECT_EQ(firmware_->Register(0x03), 0x1E0);
    EXPECT_EQ(firmware_->Register(0x22), 0x11);
    EXPECT_EQ(firmware_->Register(0x06), 0);
    EXPECT_EQ(firmware_->Register(0x35), 0x13);  // default gain 0x18 with its trim
    EXPECT_EQ(firmware_->Register(0x09), 0xD0);
    std::vector<std::string> debug = Debug();
    EXPECT_EQ(debug[0], "new rowStart=0xca=202 ");
    EXPECT_EQ(debug[1], "->  1  0 ca");  // the sensor's echo
    // The temporary directory has no cam.dat, so after the eight lines of the window writes the
    // defaults are used.
    EXPECT_EQ(debug.at(8), "Create dat");
    EXPECT_EQ(debug.back(), "->  9  0 d0");
    // Each fixed write: 100 ms, reset, the frame, 100 ms, the echo taken as it is.
    std::vector<std::string> sleeps = Only("sleep");
    // Two sleeps for each write, so the first ten cover five writes.
    EXPECT_EQ(std::vector<std::string>(sleeps.begin(), sleeps.begin() + 10),
              std::vector<std::string>(10, "sleep 100"));
}

TEST_F(CameraTest, CamDatFromTheFileIsWritten) {
    Connect(0x41);
    // Each entry is register, high byte and low byte, all in hex: "9 1 2" puts 0x102 into register
    // 0x09.
    dir_.Write("cam.dat", "35 0 20\n9 1 2\nA 0 40\n");
    SetupCamFromDat();
    EXPECT_EQ(firmware_->Register(0x35), 0x20);
    EXPECT_EQ(firmware_->Register(0x09), 0x102);
    EXPECT_EQ(firmware_->Register(0x0A), 0x40);
    EXPECT_EQ(Debug().at(8), "read from cam.dat");
}

TEST_F(CameraTest, ZetoRaiseWrapsTheLowByteAndRestorePutsItBack) {
    Connect(0x41);
    hw.maxW = 16;
    // Entries may share one line. Register 0x09 comes twice and the later one, f8, is what raise
    // and restore work from.
    dir_.Write("cam.dat", "35 0 18 9 0 d0 9 0 f8");
    CamRaise();
    // The raise adds 16 to the low byte alone: 0xF8 + 0x10 is 0x108, and the carry is dropped, so
    // the register holds 0x0008 and not 0x0108.
    EXPECT_EQ(firmware_->Register(0x09), 0x0008);
    EXPECT_EQ(Debug().back(), "->  9  0  8");
    CamRestore();
    EXPECT_EQ(firmware_->Register(0x09), 0x00F8);
    EXPECT_EQ(Debug().back(), "->  9  0 f8");
}

TEST_F(CameraTest, MiraRaiseAndRestoreUseTheirOwnCommand) {
    Connect(0x21);
    CamRaise();
    // Lets simulated time pass, so that the command can leave on the send timer and reach the
    // firmware before the check.
    plat().SleepMs(30);
    EXPECT_TRUE(firmware_->MiraRaised());
    // The missing cam.dat is only reported; the raise goes out all the same.
    EXPECT_EQ(Debug(),
              (std::vector<std::string>{"To read " + RecordedPath(dir_.Path().string(), "cam.dat"),
                                        "No cam.dat", "no cam data"}));
    plat().ClearEvents();
    CamRestore();
    plat().SleepMs(30);
    EXPECT_FALSE(firmware_->MiraRaised());
    EXPECT_EQ(Debug().back(), "No cam.dat");
}

TEST_F(CameraTest, RaiseWithoutAnEchoSaysSo) {
    ScriptedSensor silent;
    // Connect is not used here because its firmware would echo the write.
    SensorWire wire(plat(), silent, dialog_);
    ShareStore(share().Type, 0x41);
    plat().SetExecutableDir(dir_.Path().string());
    hw.maxW = 16;
    CamRaise();
    EXPECT_EQ(Debug().back(), "Set Cam error, exit!");
    // Without cam.dat the default 0xD0 is raised by 16 to 0xE0. The frame is sent once and not
    // tried again.
    EXPECT_EQ(silent.received, (std::vector<uint8_t>{'c', 0x09, 0x00, 0xE0}));
}

}  // namespace
}  // namespace padlink::test
