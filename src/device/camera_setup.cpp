// Camera register writes: trims, the start-up configuration, raise and restore.
#include "device/camera_setup.h"

#include "core/debug_print.h"
#include "core/device_family.h"
#include "core/firmware_constants.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "platform/platform.h"
#include "settings/cam_dat.h"
#include "settings/hw_settings.h"

namespace padlink {

// Writes camera registers over the command channel as four-byte frames: command, register, high
// byte, low byte. SetupCamera sends the camera window's writes and SetupCamFromDat adds those of
// cam.dat, both passing each frame through ApplyTrim. CamRaise and CamRestore share one helper
// that works on the third cam.dat write without trims.
CameraTrims camTrims;

namespace {

// The value goes high byte first, and bits above the sixteenth are dropped: 0x0123 becomes 0x01,
// 0x23.
void BuildFrame(uint8_t frame[4], uint8_t reg, int32_t value) {
    frame[0] = fw::CmdRegister;
    frame[1] = reg;
    frame[2] = static_cast<uint8_t>(value >> 8);
    frame[3] = static_cast<uint8_t>(value);
}

// "-> %2x %2x %2x": the reply where one came, else the frame's own first bytes.
void DebugFrame(const uint8_t frame[4]) {
    DebugPrintf("-> %2x %2x %2x", frame[0], frame[1], frame[2]);
}

// Raise (by maxW) or restore of the third cam.dat write, or the Mira family's command.
void WriteThirdCamRegister(bool raise) {
    Platform& plat = Plat();
    CamDat dat = ReadCamDat();
    if (dat.fromFile) {
        plat.DebugOut("Read from file");
    } else {
        plat.DebugOut("No cam.dat");
        if (raise) plat.DebugOut("no cam data");
    }
    plat.SleepMs(100);
    // This family gets a two-byte command instead, with no reply read; cam.dat then serves only
    // the debug lines above.
    if (IsMiraFamily()) {
        const uint8_t command[2] = {fw::CmdMiraCam, static_cast<uint8_t>(raise ? 1 : 0)};
        QueueCommand(command, 2);
        return;
    }
    // With a low byte of 0xF0 and a maxW of 0x20, the raised byte is 0x10 and the high byte stays
    // the same.
    const CamWrite& write = dat.writes[2];
    // Only the low byte is raised, without carry, and no trim applies.
    uint8_t frame[4] = {fw::CmdRegister, write.reg, write.high,
                        static_cast<uint8_t>(raise ? write.low + hw.maxW : write.low)};
    QueueCommand(frame, 4);
    plat.SleepMs(100);
    // TakeReply does not wait. If fewer than three bytes have come, the rest of the frame keeps
    // what was sent.
    TakeReply(frame, 3);
    DebugFrame(frame);
    if (frame[0] != write.reg) plat.DebugOut("Set Cam error, exit!");
}

}  // namespace

void ApplyTrim(uint8_t frame[4]) {
    int32_t value = 256 * frame[2] + frame[3];
    const char* name;
    switch (frame[1]) {
        case 0x35:
            value += camTrims.dG;
            name = "Gain";
            break;
        case 0x01:
            value += camTrims.dRow;
            name = "rowStart";
            break;
        case 0x02:
            value += camTrims.dCol;
            name = "colStart";
            break;
        default:
            return;
    }
    // A negative sum would wrap when cut to two bytes: 5 with a trim of -8 gives 0 here, not
    // 0xFFFD.
    if (value <= 0) value = 0;
    frame[2] = static_cast<uint8_t>(value >> 8);
    frame[3] = static_cast<uint8_t>(value);
    DebugPrintf("new %s=0x%2x=%d ", name, static_cast<unsigned>(value & 0xFF),
                static_cast<int>(value));
}

void SetupCamera() {
    Platform& plat = Plat();
    const struct {
        uint8_t reg;
        int32_t value;
    } writes[] = {
        {0x01, hw.R_Start}, {0x02, 0x0020}, {0x03, hw.H}, {0x22, hw.R_Mode}, {0x06, 0x0000}};
    for (const auto& write : writes) {
        plat.SleepMs(100);
        // Emptied before each write, so that a late reply to the previous one is not taken for
        // this one's.
        ResetChannel();
        uint8_t frame[4];
        BuildFrame(frame, write.reg, write.value);
        ApplyTrim(frame);
        QueueCommand(frame, 4);
        plat.SleepMs(100);
        TakeReply(frame, 3);
        DebugFrame(frame);
    }
}

void SetupCamFromDat() {
    Platform& plat = Plat();
    SetupCamera();
    CamDat dat = ReadCamDat();
    plat.DebugOut(dat.fromFile ? "read from cam.dat" : "Create dat");
    ResetChannel();
    for (const CamWrite& write : dat.writes) {
        plat.SleepMs(100);
        uint8_t frame[4] = {fw::CmdRegister, write.reg, write.high, write.low};
        ApplyTrim(frame);
        QueueCommand(frame, 4);
        // Unlike SetupCamera this insists on the reply: WaitReply ends the driver if the three
        // bytes do not come.
        WaitReply(3, frame);
        DebugFrame(frame);
    }
}

void CamRaise() {
    WriteThirdCamRegister(true);
}

void CamRestore() {
    WriteThirdCamRegister(false);
}

}  // namespace padlink
