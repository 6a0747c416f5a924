// Reading config.txt: "%d %d %f %d" as rows, side space, columns per row and calibration request.
#include "settings/config_txt.h"

#include <cmath>
#include <cstdint>

#include "core/debug_print.h"
#include "core/share_block.h"
#include "settings/settings_file.h"

namespace padlink {

namespace {

// refNy × ratio truncated toward zero; a ratio that gives no number leaves refNx as it was, and a
// product beyond the int range is held at its end.
int32_t ColumnsFor(int32_t rows, float ratio, int32_t current) {
    // Multiplied in the ratio's own precision, as the file gives it.
    double columns = std::trunc(static_cast<double>(static_cast<float>(rows) * ratio));
    if (std::isnan(columns)) return current;
    if (columns > INT32_MAX) return INT32_MAX;
    if (columns < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(columns);
}

}  // namespace

void ReadConfigTxt() {
    ShareBlock& share = *lpShare;
    int32_t refNx = ShareLoad(share.refNx);
    int32_t refNy = ShareLoad(share.refNy);
    int32_t sideSpace = ShareLoad(share.sideSpace);
    int32_t calibF = ShareLoad(share.CalibF);
    bool readCalibF = false;

    SettingsFile file = OpenSettings("config.txt", "rb");
    if (file != nullptr) {
        SettingsReader reader(file.get());
        float ratio = 0.0f;
        if (reader.Dec(refNy) && reader.Dec(sideSpace) && reader.Float(ratio)) {
            refNx = ColumnsFor(refNy, ratio, refNx);
            readCalibF = reader.Dec(calibF);
        }
        if (!readCalibF) {
            SayShortSettings("config.txt in the working folder", reader, 4, "",
                             "the values not read keep what they were");
        }
        file.reset();
    }

    DebugPrintf("refN=%d,%d, sideSpace=%d, CalibF=%d", refNx, refNy, sideSpace, calibF);

    if (refNx > kMaxConfigRefN) refNx = kMaxConfigRefN;
    if (refNy > kMaxConfigRefN) refNy = kMaxConfigRefN;
    ShareStore(share.refNy, refNy);
    ShareStore(share.sideSpace, sideSpace);
    ShareStore(share.refNx, refNx);
    // The request goes out last, so that a report taking it sees the grid already limited.
    if (readCalibF) ShareStore(share.CalibF, calibF);
}

}  // namespace padlink
