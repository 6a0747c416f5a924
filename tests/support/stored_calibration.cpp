// A calibration record made from the simulated camera.
#include "support/stored_calibration.h"

#include <vector>

#include "tables/cal_record.h"

namespace padlink::test {

// Projects every grid target through the camera model and packs the resulting sensor positions
// into a record, which CalibratedFlash places in a new device's flash. The u and v lists must keep
// the order of GridTargets, as packing gets them without the targets.
sim::CalRecordBytes RecordForCamera(const sim::CameraConfig& camera, const sim::CalGrid& grid) {
    const sim::Camera lens(camera);
    std::vector<double> u;
    std::vector<double> v;
    for (const sim::PenState& target : sim::GridTargets(grid, camera.screenW, camera.screenH)) {
        double tu = 0.0;
        double tv = 0.0;
        lens.ToSensor(target.x, target.y, &tu, &tv);
        u.push_back(tu);
        v.push_back(tv);
    }
    sim::CalRecordBytes record{};
    PackCalRecord(grid.cols, grid.rows, grid.sideSpace, u.data(), v.data(), record.data());
    // Set after packing, because the checksum is computed from the packed bytes.
    record[255] = sim::RecordChecksum(record.data());
    return record;
}

sim::Flash CalibratedFlash(const sim::CameraConfig& camera, const sim::CalGrid& grid) {
    sim::Flash flash = sim::NewDeviceFlash();
    flash.record = RecordForCamera(camera, grid);
    return flash;
}

}  // namespace padlink::test
