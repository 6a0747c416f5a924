// The calibration record kept in the sensor, and the active calibration it installs.
#pragma once

#include <cstdint>

namespace padlink {

inline constexpr int kMaxCalPoints = 49;
inline constexpr int kCalRecordBytes = 256;

// The grid the shared block falls back to when a record is refused, and the one the reference
// grid lays out when the requested one cannot be laid out.
inline constexpr int kFallbackRefNx = 4;
inline constexpr int kFallbackRefNy = 3;
inline constexpr int kFallbackSideSpace = 5;

// The active calibration: sensor u and v of each reference point, row-major (point k = row *
// refNx + column).
struct ActiveCalibration {
    double UlB[kMaxCalPoints] = {};
    double VlB[kMaxCalPoints] = {};
    // Whether the calibration in place has been settled since process start: by the install of
    // the sensor's stored record (accepted or not) or by a run that finished. A run asked for
    // before start-up reached that install finds it false: nothing was installed, and a run that
    // stops then does the install itself.
    bool settled = false;

    // Back to no calibration, as at process start.
    void Reset() { *this = ActiveCalibration{}; }
};
extern ActiveCalibration activeCal;

// The grid of a calibration record: columns, rows and the margin divisor.
struct RecordGrid {
    int columns;
    int rows;
    int sideSpace;
};

// Writes a complete record (fill 0x6F, grid bytes, u then v values) into `out`.
void PackCalRecord(int columns, int rows, int sideSpace, const double* u, const double* v,
                   uint8_t out[kCalRecordBytes]);

// A record read into values, with nothing installed.
struct ParsedCalRecord {
    RecordGrid stored = {};      // the grid as the record keeps it
    double ratio = 0.0;          // the stored ratio of columns to rows
    bool accepted = false;       // the stored grid fits the active calibration
    bool checksumHolds = false;  // the checksum byte agrees with the bytes before it
    // The grid an install lays out: the stored one, or the fallback 4 x 3, sideSpace 5 for a
    // refused record.
    RecordGrid installed = {};
    int points = 0;  // columns × rows of an accepted record, else 0
    double u[kMaxCalPoints] = {};
    double v[kMaxCalPoints] = {};
};

// Reads the record; touches nothing else.
ParsedCalRecord ParseCalRecord(const uint8_t record[kCalRecordBytes]);

// Installs a parsed record as the active calibration: 1 when accepted, 0 when its grid was
// refused (nothing of it is installed then). The installed grid also goes into the shared block
// as the grid of the next run, unless a calibration request is pending: the block's grid then
// belongs to the request.
int InstallCalRecord(const ParsedCalRecord& record);

}  // namespace padlink
