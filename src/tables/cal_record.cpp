// Packing and unpacking of the calibration record.
#include "tables/cal_record.h"

#include <cstring>

#include "core/byte_line.h"
#include "core/debug_print.h"
#include "core/share_block.h"
#include "device/device_ops.h"
#include "platform/platform.h"
#include "tables/reference_grid.h"

namespace padlink {

ActiveCalibration activeCal;

namespace {

constexpr uint8_t kFill = 0x6F;
constexpr int kPointsStart = 3;

// A sensor coordinate in 1/65 units. A value beyond the 16-bit field is stored as its largest
// value rather than wrapped into a small one; a negative (or not-a-number) value as 0.
uint16_t CodedSensorValue(double value) {
    double scaled = value * 65.0;
    if (!(scaled >= 0.0)) return 0;
    if (scaled >= 65536.0) return 65535;
    return static_cast<uint16_t>(static_cast<int>(scaled));
}

void PutValues(const double* values, int count, uint8_t* at) {
    for (int k = 0; k < count; ++k) {
        uint16_t coded = CodedSensorValue(values[k]);
        at[2 * k] = static_cast<uint8_t>(coded & 0xFF);
        at[2 * k + 1] = static_cast<uint8_t>(coded >> 8);
    }
}

void GetValues(const uint8_t* at, int count, double* values) {
    for (int k = 0; k < count; ++k) values[k] = (at[2 * k] + 256 * at[2 * k + 1]) / 65.0;
}

bool GridFitsRecord(int columns, int rows) {
    int n = columns * rows;
    return n >= 9 && n <= kMaxCalPoints && columns <= 7 && rows <= 7 && columns >= 3 && rows >= 3;
}

// The record keeps its rows and the ratio of columns to rows in tenths.
double StoredRatio(const uint8_t record[kCalRecordBytes]) {
    return record[2] / 10.0;
}

RecordGrid StoredGrid(const uint8_t record[kCalRecordBytes]) {
    int rows = record[0];
    return {static_cast<int>(StoredRatio(record) * rows + 0.5), rows, record[1]};
}

// The grid of the next run, for the companion to see. A pending request wrote its own grid
// together with CalibF; that grid defines the run and must not be replaced.
void PublishGrid(const RecordGrid& grid) {
    if (ShareLoad(lpShare->CalibF) != 0) return;
    ShareStore(lpShare->sideSpace, grid.sideSpace);
    ShareStore(lpShare->refNx, grid.columns);
    ShareStore(lpShare->refNy, grid.rows);
}

}  // namespace

void PackCalRecord(int columns, int rows, int sideSpace, const double* u, const double* v,
                   uint8_t out[kCalRecordBytes]) {
    std::memset(out, kFill, kCalRecordBytes);
    out[0] = static_cast<uint8_t>(rows);
    out[1] = static_cast<uint8_t>(sideSpace);
    out[2] = static_cast<uint8_t>(rows != 0 ? columns * 10 / rows : 0);
    // Only a grid whose points fit the active calibration has point data; any other grid is
    // refused when the record is read back, and its points would not fit the record either.
    int n = columns * rows;
    if (columns < 0 || rows < 0 || n > kMaxCalPoints) return;
    PutValues(u, n, out + kPointsStart);
    PutValues(v, n, out + kPointsStart + 2 * n);
}

ParsedCalRecord ParseCalRecord(const uint8_t record[kCalRecordBytes]) {
    ParsedCalRecord parsed;
    parsed.stored = StoredGrid(record);
    parsed.ratio = StoredRatio(record);
    parsed.checksumHolds = record[kCalRecordBytes - 1] == CalRecordChecksum(record);
    parsed.accepted = GridFitsRecord(parsed.stored.columns, parsed.stored.rows);
    if (!parsed.accepted) {
        parsed.installed = {kFallbackRefNx, kFallbackRefNy, kFallbackSideSpace};
        return parsed;
    }
    parsed.installed = parsed.stored;
    const int n = parsed.stored.columns * parsed.stored.rows;
    parsed.points = n;
    GetValues(record + kPointsStart, n, parsed.u);
    GetValues(record + kPointsStart + 2 * n, n, parsed.v);
    return parsed;
}

int InstallCalRecord(const ParsedCalRecord& record) {
    DebugPrintf(" channel B   RefNxB=%d, RefNyB=%d, sideSpace=%d, dispT=%f", record.stored.columns,
                record.stored.rows, record.stored.sideSpace, record.ratio);
    PublishGrid(record.installed);
    if (!record.accepted) {
        Plat().DebugOut("refN error!\n");
        return 0;
    }
    DebugValues("B Ul:", record.u, record.points);
    DebugValues("B Vl:", record.v, record.points);
    for (int k = 0; k < record.points; ++k) {
        activeCal.UlB[k] = record.u[k];
        activeCal.VlB[k] = record.v[k];
    }
    grid.refNx = record.stored.columns;
    grid.refNy = record.stored.rows;
    return 1;
}

}  // namespace padlink
