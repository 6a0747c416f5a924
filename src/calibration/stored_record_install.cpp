// The sensor's stored record as the active calibration, with its tables and sensing window.
#include "calibration/stored_record_install.h"

#include <cstdint>
#include <cstring>

#include "calibration/sense_window_upload.h"
#include "core/debug_print.h"
#include "core/share_block.h"
#include "device/device_ops.h"
#include "feedback/tones.h"
#include "platform/platform.h"
#include "tables/cal_record.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"
#include "tables/sense_bounds.h"

namespace padlink {

namespace {

// The tables and the sensing window of an accepted record.
void BuildInstalledTables() {
    ToneOrWait(800, 200);
    BuildMaps();
    BuildSenseBounds();
    if (SBD0() == 1) {
        ToneOrWait(800, 200);
        Plat().StdOut("Channel ok\n");
    }
}

// A record whose checksum fails is still installed: the sensor is its only store, and its grid
// and points may well be good. The person is told how to find out.
void SaySuspect() {
    Plat().PublishFact("calibration", "suspect");
    Plat().Tell(Notice::Warning,
                "the calibration stored in the sensor failed its checksum; it is in use, and "
                "`padlinkctl check` shows whether it is still good, or `padlinkctl calibrate` "
                "makes a new one");
}

void SayRefused() {
    const char* text =
        "Calibration data channel seems incorrect. \nPlease do Calibration or try to restart "
        "the program...\n";
    Plat().DebugOut(text);
    Plat().StdOut(text);
    Plat().PublishFact("calibration", "blank");
    Plat().Tell(Notice::Warning,
                "the sensor holds no usable calibration: run `padlinkctl calibrate`");
    ToneOrWait(300, 500);
}

}  // namespace

int InstallStoredCalibration() {
    uint8_t record[kCalRecordBytes];
    std::memset(record, 0, sizeof record);
    const int downResult = DownCAL(record);
    const ParsedCalRecord parsed = ParseCalRecord(record);
    const int accepted = InstallCalRecord(parsed);
    DebugPrintf("DownCal=%d, %2x %2x %2x %2x \n", downResult, record[0], record[1], record[2],
                record[3]);
    DebugPrintf("refNx=%d, refNy=%d, space=%d", ShareLoad(lpShare->refNx),
                ShareLoad(lpShare->refNy), ShareLoad(lpShare->sideSpace));
    // The tables are built on the grid just installed. A request that came in the meantime keeps
    // its own grid in the block for its run, so the block's grid is not the one to lay out.
    LayOutReferenceGrid(parsed.installed.columns, parsed.installed.rows,
                        parsed.installed.sideSpace);
    activeCal.settled = true;
    if (accepted != 1) {
        SayRefused();
        return 0;
    }
    if (parsed.checksumHolds) {
        Plat().PublishFact("calibration", "valid");
    } else {
        SaySuspect();
    }
    BuildInstalledTables();
    return 1;
}

}  // namespace padlink
