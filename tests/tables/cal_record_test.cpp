// Packing and unpacking the calibration record.
#include "tables/cal_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "device/device_ops.h"
#include "support/recording_fixture.h"
#include "tables/reference_grid.h"

namespace padlink::test {
namespace {

using ::testing::ElementsAre;

class CalRecordTest : public RecordingTest {
  protected:
    uint8_t record_[kCalRecordBytes] = {};
};

// Packs, parses and installs each grid in turn, up to 7 x 7 = 49 points, and expects the global
// grid, the shared block and the active calibration to follow the record.
TEST_F(CalRecordTest, EveryGridFromThreeToSevenComesBackWithItsPoints) {
    for (int columns = 3; columns <= 7; ++columns) {
        for (int rows = 3; rows <= 7; ++rows) {
            SCOPED_TRACE(testing::Message() << columns << " x " << rows);
            const int n = columns * rows;
            double u[kMaxCalPoints], v[kMaxCalPoints];
            for (int k = 0; k < n; ++k) {
                // The values stay within what 16 bits hold at 65 steps per unit: the largest,
                // 1000, is stored as 65000.
                u[k] = 12.5 + 19.25 * k;  // whole multiples of 1/65 survive unchanged
                v[k] = 1000.0 - 20.0 * k;
            }
            PackCalRecord(columns, rows, 5, u, v, record_);
            ASSERT_EQ(InstallCalRecord(ParseCalRecord(record_)), 1);
            EXPECT_EQ(grid.refNx, columns);
            EXPECT_EQ(grid.refNy, rows);
            EXPECT_EQ(share().refNx, columns);
            EXPECT_EQ(share().refNy, rows);
            EXPECT_EQ(share().sideSpace, 5);
            for (int k = 0; k < n; ++k) {
                // u needs the truncation of the coding applied to the expected value: 12.5 x 65 =
                // 812.5 is stored as 812 and comes back as 812 / 65. v holds whole numbers, which
                // return exactly.
                EXPECT_EQ(activeCal.UlB[k], static_cast<int>(u[k] * 65) / 65.0) << k;
                EXPECT_EQ(activeCal.VlB[k], v[k]) << k;
            }
        }
    }
}

// Pins the byte layout: a three-byte header, then the u values and the v values, two bytes each
// with the low byte first, then filler.
TEST_F(CalRecordTest, FourByThreeLayoutCodingAndDebugLines) {
    double u[12] = {100.0, 10.01, 1100.0, -3.0};  // the rest 0
    double v[12] = {1.0};
    PackCalRecord(4, 3, 5, u, v, record_);
    // The header holds the rows, the side space and ten times the ratio of columns to rows: 4 / 3
    // gives 13. Reading it back, 1.3 x 3 = 3.9 is rounded to 4 columns.
    EXPECT_EQ(record_[0], 3);
    EXPECT_EQ(record_[1], 5);
    EXPECT_EQ(record_[2], 13);
    EXPECT_EQ(record_[3], 0x64);  // 100.0 -> 6500
    EXPECT_EQ(record_[4], 0x19);
    // 650 / 65 is 10.0, the value the installed calibration shows below.
    EXPECT_EQ(record_[5] + 256 * record_[6], 650);  // 10.01 -> 650.65 truncated
    // Too large for the field: the largest value, not a wrapped one; negative: zero.
    EXPECT_EQ(record_[7] + 256 * record_[8], 65535);
    // 1100 x 65 = 71500 exceeds 16 bits; wrapping would have left 5964.
    EXPECT_EQ(record_[9] + 256 * record_[10], 0);
    // The offset depends on the grid: 3 header bytes + 12 x 2 = 27, so v ends at byte 50.
    EXPECT_EQ(record_[27] + 256 * record_[28], 65);  // v starts after 12 u values
    EXPECT_EQ(record_[50], 0);
    // The filler also covers byte 255, where the parsing test below stores the checksum, so
    // PackCalRecord leaves setting it to the caller.
    for (int i = 51; i < kCalRecordBytes; ++i) ASSERT_EQ(record_[i], 0x6F) << i;

    ASSERT_EQ(InstallCalRecord(ParseCalRecord(record_)), 1);
    EXPECT_EQ(activeCal.UlB[0], 100.0);
    EXPECT_EQ(activeCal.UlB[1], 10.0);
    EXPECT_EQ(activeCal.VlB[0], 1.0);
    // The third u prints as 1008.23 because the clamped 65535 / 65 is the largest value a record
    // can hold.
    EXPECT_THAT(Only("debug"),
                ElementsAre("debug  channel B   RefNxB=4, RefNyB=3, sideSpace=5, dispT=1.300000",
                            "debug B Ul:100.00 10.00 1008.23  0.00  0.00  0.00  0.00  0.00  0.00 "
                            " 0.00  0.00  0.00 ",
                            "debug B Vl: 1.00  0.00  0.00  0.00  0.00  0.00  0.00  0.00  0.00 "
                            " 0.00  0.00  0.00 "));
}

TEST_F(CalRecordTest, RefusedRecordsSetTheFallbackGridAndInstallNothing) {
    struct Case {
        const char* name;
        int columns, rows;
    };
    // The first two grids have 48 points, fewer than the accepted 7 x 7, so it is the length of a
    // side that refuses them and not the number of points.
    const Case cases[] = {{"eight columns", 8, 6}, {"eight rows", 6, 8}, {"two rows", 4, 2}};
    double u[kMaxCalPoints] = {50.0}, v[kMaxCalPoints] = {60.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the last debug line checked below could be left over from the previous
        // case.
        plat().ClearEvents();
        PackCalRecord(c.columns, c.rows, 7, u, v, record_);
        EXPECT_EQ(InstallCalRecord(ParseCalRecord(record_)), 0);
        EXPECT_EQ(share().refNx, 4);
        EXPECT_EQ(share().refNy, 3);
        // The fallback brings its own side space too: 5, not the 7 packed into the record.
        EXPECT_EQ(share().sideSpace, 5);
        EXPECT_EQ(grid.refNx, 0);
        EXPECT_EQ(activeCal.UlB[0], 0.0);
        EXPECT_EQ(Only("debug").back(), "debug refN error!\\n");
    }
}

// While a calibration request is pending, the block's grid is the one written with it: neither
// a record's grid nor the fallback replaces it, and an accepted record is still installed.
TEST_F(CalRecordTest, PendingRequestKeepsItsGridInTheBlock) {
    struct Case {
        const char* name;
        int columns, rows, installed;
    };
    // The order matters: the checks after the loop expect the accepted 5 x 3 record to survive the
    // refused one that follows it.
    const Case cases[] = {{"accepted", 5, 3, 1}, {"refused", 8, 6, 0}};
    double u[kMaxCalPoints] = {50.0}, v[kMaxCalPoints] = {60.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These values differ from both records and from the 4 x 3 fallback with side space 5, so
        // an overwrite of any of them would show. They are set again for each case.
        share().refNx = 6;
        share().refNy = 4;
        share().sideSpace = 7;
        share().CalibF = 1;
        PackCalRecord(c.columns, c.rows, 4, u, v, record_);
        EXPECT_EQ(InstallCalRecord(ParseCalRecord(record_)), c.installed);
        EXPECT_EQ(share().refNx, 6);
        EXPECT_EQ(share().refNy, 4);
        EXPECT_EQ(share().sideSpace, 7);
        EXPECT_EQ(share().CalibF, 1);
        // This local hides the global `grid` inside the loop. It is the grid that would have gone
        // to the block without the pending request: the record's own, or the fallback.
        const RecordGrid grid = ParseCalRecord(record_).installed;
        EXPECT_EQ(grid.columns, c.installed ? c.columns : 4);
        EXPECT_EQ(grid.rows, c.installed ? c.rows : 3);
        EXPECT_EQ(grid.sideSpace, c.installed ? 4 : 5);
    }
    // Here `grid` is the global one again, still as the first case installed it.
    EXPECT_EQ(grid.refNx, 5);
    EXPECT_EQ(grid.refNy, 3);
    EXPECT_EQ(activeCal.UlB[0], 50.0);
}

TEST_F(CalRecordTest, NeverWrittenDeviceMemoryIsRefused) {
    // Each header byte reads as 111, so the ratio is 11.1 and the columns come out as 11.1 x 111 =
    // 1232.1, printed as 1232, far outside the accepted grids.
    std::memset(record_, 0x6F, sizeof record_);
    EXPECT_EQ(InstallCalRecord(ParseCalRecord(record_)), 0);
    EXPECT_THAT(Only("debug"),
                ElementsAre("debug  channel B   RefNxB=1232, RefNyB=111, sideSpace=111, "
                            "dispT=11.100000",
                            "debug refN error!\\n"));
    EXPECT_EQ(share().refNx, 4);
}

// Reading a record says what it holds and whether its checksum holds, and changes nothing: the
// active calibration, the grids and the block stay as they were, and nothing is said.
TEST_F(CalRecordTest, ParsingReadsTheRecordAndInstallsNothing) {
    struct Case {
        const char* name;
        int columns, rows;
        bool checksumSet;
        bool accepted;
        int points;
        RecordGrid installed;
    };
    // Acceptance rests on the grid alone: a wrong checksum is reported, but the record still
    // counts as accepted with all its points.
    const Case cases[] = {
        {"accepted with its checksum", 4, 3, true, true, 12, {4, 3, 6}},
        {"accepted, checksum wrong", 5, 4, false, true, 20, {5, 4, 6}},
        {"grid refused", 2, 3, true, false, 0, {4, 3, 5}},
    };
    // Marker values that no case would produce: the first u of each record is 13, and no record or
    // fallback has 6 columns.
    activeCal.UlB[0] = 7.0;
    grid.refNx = 6;
    ShareStore(share().refNx, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double u[kMaxCalPoints], v[kMaxCalPoints];
        for (int k = 0; k < kMaxCalPoints; ++k) {
            u[k] = 13.0 + k;
            v[k] = 900.0 - k;
        }
        PackCalRecord(c.columns, c.rows, 6, u, v, record_);
        // Must follow PackCalRecord, which fills this byte itself. Adding 1 makes it wrong for
        // every checksum, since 255 wraps to 0.
        record_[255] = static_cast<uint8_t>(CalRecordChecksum(record_) + (c.checksumSet ? 0 : 1));
        plat().ClearEvents();
        const ParsedCalRecord parsed = ParseCalRecord(record_);
        EXPECT_EQ(parsed.accepted, c.accepted);
        EXPECT_EQ(parsed.checksumHolds, c.checksumSet);
        // `stored` keeps the grid as read even when it is refused, while `installed` then holds
        // the fallback: 2 x 3 against 4 x 3.
        EXPECT_EQ(parsed.stored.columns, c.columns);
        EXPECT_EQ(parsed.stored.rows, c.rows);
        EXPECT_EQ(parsed.installed.columns, c.installed.columns);
        EXPECT_EQ(parsed.installed.rows, c.installed.rows);
        EXPECT_EQ(parsed.installed.sideSpace, c.installed.sideSpace);
        EXPECT_EQ(parsed.points, c.points);
        // A refused record reports no points, so its coordinates are not looked at. For 4 x 3 the
        // last u is 13 + 11 = 24.
        if (c.points > 0) {
            EXPECT_EQ(parsed.u[c.points - 1], 13.0 + c.points - 1);
            EXPECT_EQ(parsed.v[0], 900.0);
        }
        EXPECT_TRUE(plat().Events().empty());
        EXPECT_EQ(activeCal.UlB[0], 7.0);
        EXPECT_EQ(grid.refNx, 6);
        EXPECT_EQ(ShareLoad(share().refNx), 6);
    }
}

}  // namespace
}  // namespace padlink::test
