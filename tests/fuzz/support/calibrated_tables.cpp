// The simulated camera's calibration and its tables, built once per process.
#include "fuzz/support/calibrated_tables.h"

#include "core/share_block.h"
#include "fuzz/support/require.h"
#include "fuzz/support/scratch_dir.h"
#include "settings/product_def.h"
#include "support/stored_calibration.h"
#include "tables/cal_record.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"

namespace padlink::fuzz {

namespace {

// Unpacks the record and lays out its grid on the camera's screen; the geometry follows the
// sensor type, as at a start without Product_Def.dat.
void InstallCalibration(RecordingPlatform& plat) {
    const sim::CameraConfig camera;
    plat.SetScreenSize(camera.screenW, camera.screenH);
    plat.SetExecutableDir(ScratchDir());  // where no Product_Def.dat lies
    sim::CalRecordBytes record = test::RecordForCamera(camera);
    Require(InstallCalRecord(ParseCalRecord(record.data())) == 1,
            "the camera's calibration record is refused");
    CalcRefXY();
    ShareStore(lpShare->Type, kCalibratedType);
    ShareStore(lpShare->Ver, 0);
    ReadProductDef();
}

}  // namespace

void UseCalibratedTables(RecordingPlatform& plat) {
    static bool built = false;
    InstallCalibration(plat);
    if (!built) {
        BuildMaps();
        built = true;
    }
}

}  // namespace padlink::fuzz
