// The start-up sequence, step by step, on its own thread.
#include "startup/startup_thread.h"

#include <cstdio>
#include <cstring>

#include "calibration/stored_record_install.h"
#include "core/debug_print.h"
#include "core/device_family.h"
#include "core/driver_end.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/camera_setup.h"
#include "device/command_channel.h"
#include "device/device_ops.h"
#include "device/sensor_running.h"
#include "feedback/tones.h"
#include "platform/platform.h"
#include "settings/config_txt.h"
#include "settings/e4_config.h"
#include "settings/hw_settings.h"
#include "settings/product_def.h"

namespace padlink {

namespace {

void PublishE4(const uint8_t block[64]) {
    ShareStore(lpShare->DeviceCode, block[0]);
    sys.DeviceCode = block[0];
    for (int i = 0; i < 5; ++i) ShareStore(lpShare->EncBytes[i], block[1 + i]);
}

// The sensor must be identified; a second failed type query ends the driver: no reply at all is
// a silent sensor, a reply that is not a type is a sensor of a type the driver does not know.
void IdentifySensor() {
    bool answered = false;
    if (CheckMiraType(&answered) == 0 && CheckMiraType(&answered) == 0) {
        EndDriver(answered ? EndReason::TypeUnknown : EndReason::TypeUnanswered);
    }
}

// The sensor's ids as the person and padlinkctl see them, e.g. "vid 0x1209 pid 0x0001".
std::string SensorIds() {
    char ids[32];
    std::snprintf(ids, sizeof ids, "vid 0x%04x pid 0x%04x",
                  static_cast<unsigned>(hw.vendorID & 0xFFFF),
                  static_cast<unsigned>(hw.productID & 0xFFFF));
    return ids;
}

// Once the sensor is identified and configured: which sensor the driver drives.
void SayStarted() {
    const std::string ids = SensorIds();
    Plat().PublishFact("sensor", ids);
    char text[160];
    std::snprintf(text, sizeof text, "started: sensor %s, %s family, type 0x%02x, version %d",
                  ids.c_str(), IsMiraFamily() ? "Mira" : "Zeto",
                  static_cast<unsigned>(ShareLoad(lpShare->Type) & 0xFF),
                  static_cast<int>(ShareLoad(lpShare->Ver)));
    Plat().Tell(Notice::Info, text);
}

void ApplyE4ConfigFile(uint8_t block[64]) {
    if (ReadE4Config(block) != 1) return;
    UpE4(block);
    Plat().SleepMs(200);
    DownE4(block);
    PublishE4(block);
    DebugPrintf("ENC=%2x %2x %2x %2x %2x %2x %2x %2x %2x %2x dG=%2x dR=%2x dC=%2x", block[0],
                block[1], block[2], block[3], block[4], block[5], block[6], block[7], block[8],
                block[9], block[10], block[11], block[12]);
}

void DeriveTrims(const uint8_t block[64]) {
    camTrims.dG = static_cast<int8_t>(block[10]) + 1;
    camTrims.dRow = 2 * static_cast<int8_t>(block[11]) + 2;
    camTrims.dCol = 2 * static_cast<int8_t>(block[12]) + 2;
    DebugPrintf("dG=0x%2x=%d / %d / %d", block[10], camTrims.dG, camTrims.dRow, camTrims.dCol);
}

void ConfigureZeto(uint8_t block[64]) {
    ApplyE4ConfigFile(block);
    DeriveTrims(block);
    Plat().SleepMs(100);
    Hold();
    SetupCamFromDat();
}

}  // namespace

WorkerEnd StartupThread(StageReached reached) {
    ResetChannel();

    IdentifySensor();
    reached(TypeChecked);
    ReadProductDef();

    uint8_t block[64];
    std::memset(block, 0, sizeof block);
    Plat().DebugOut("DownE4");
    DownE4(block);
    PublishE4(block);
    ToneOrWait(800, 200);
    if (!IsMiraFamily()) ConfigureZeto(block);
    reached(Configured);
    SayStarted();

    if (sys.StandAlone == 1) ReadConfigTxt();
    // Acquire: the companion writes the grid of its request before CalibF, with release.
    if (ShareLoadAcquire(lpShare->CalibF) != 0) {
        // The request is taken by the next report, which starts the calibration run. The sensor
        // has been held since its type was asked and a held sensor sends nothing: it is let run
        // again so that the next report comes at all. A run that stops installs the stored
        // record itself.
        Run();
        return WorkerEnd::RequestWaiting;
    }

    InstallStoredCalibration();
    return LetSensorRun([] { ToneOrWait(1000, 100); });
}

}  // namespace padlink
