// Seeds of the targets that drive the driver itself: the report dispatch, the calibration record,
// the calibration run and start-up.
#include "fuzz/seeds/seed_bytes.h"
#include "fuzz/seeds/seeds.h"
#include "fuzz/support/companion_writes.h"
#include "sim/sensor_blocks.h"
#include "support/stored_calibration.h"

namespace padlink::fuzz {

namespace {

// The operations of the report dispatch target.
enum DispatchOp : uint8_t {
    // Each value is the first byte of an operation. The operands that Dispatch writes after it
    // must agree in number and order with what the target reads.
    kAnyReport = 0,
    kNoLight = 2,
    kScreenPoint = 3,
    kHeld = 5,
    kCompanion = 6,
    kTakeReplies = 8,
    kWorkerDone = 9
};
// Bits of the seed's first byte: running in hold mode is 1 | 2 = 3.
constexpr uint8_t kRunning = 1, kHoldMode = 2, kSignKMode = 4;

// Builds a seed by appending to one byte string: the flags through the constructor, then the
// operations in the order of the calls. Nothing separates them, so a missing or extra operand byte
// would shift the meaning of all that follows.
class Dispatch {
  public:
    explicit Dispatch(uint8_t flags) { seed_.Byte(flags); }
    Dispatch& Report(const std::array<uint8_t, 9>& bytes) {
        seed_.Byte(kAnyReport);
        for (uint8_t b : bytes) seed_.Byte(b);
        return *this;
    }
    // Writes the point out again for each frame, while Held writes a single count. Zero frames add
    // nothing. The coordinates are cut to 16 bits, so they must lie in 0 to 65535.
    Dispatch& Point(int x, int y, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            seed_.Byte(kScreenPoint).U16(static_cast<uint16_t>(x)).U16(static_cast<uint16_t>(y));
            // These three operands belong to each screen point and must be written even though
            // they are zero here.
            seed_.Byte(0).Byte(0).Byte(0);
        }
        return *this;
    }
    Dispatch& NoLight(int frames = 1) {
        for (int i = 0; i < frames; ++i) seed_.Byte(kNoLight);
        return *this;
    }
    Dispatch& Held(uint8_t frames) {
        seed_.Byte(kHeld).Byte(frames);
        return *this;
    }
    // field: 0 CalibF, 1 HoldMode, 2 SignKMode; the value 1.
    Dispatch& Companion(uint8_t field) {
        seed_.Byte(kCompanion).Byte(field).Byte(1);
        return *this;
    }
    Dispatch& TakeReplies(uint8_t n) {
        seed_.Byte(kTakeReplies).Byte(n);
        return *this;
    }
    Dispatch& WorkerDone() {
        seed_.Byte(kWorkerDone);
        return *this;
    }
    std::string Bytes() const { return seed_.Bytes(); }

  private:
    SeedBytes seed_;
};

std::string Reports(uint8_t flags, const std::vector<RecordedReport>& reports, bool take) {
    Dispatch d(flags);
    int n = 0;
    for (const RecordedReport& r : reports) {
        d.Report(r.bytes);
        // Replies are taken after every thirtieth report: 65 reports have them taken after 30 and
        // 60, and the last five have no take after them. Without take, n stays 0, as the second
        // half of the condition is not evaluated.
        if (take && ++n % 30 == 0) d.TakeReplies(255);
    }
    return d.Bytes();
}

// A record of a calibration on the simulated camera, then the screen (the camera's), the family,
// a coarse sensor grid of 80 x 60 nodes 10 apart, no margins, and `companion` with its values.
std::string Record(const sim::CalRecordBytes& record, uint8_t companion,
                   const std::string& values = "") {
    SeedBytes seed;
    seed.Raw(std::string(record.begin(), record.end()));
    // Sizes are stored less an offset: 78 and 58 for 80 and 60 nodes, 9 for a step of 10.
    seed.Byte(0).Byte(0).Byte(78).Byte(58).Byte(9).Byte(9).Byte(0).Byte(0).Byte(companion);
    return seed.Raw(values).Bytes();
}
// Bits of the companion byte. The two write bits announce values that the caller must pass to
// Record, one byte each in the seeds below; kBuild needs none.
constexpr uint8_t kBuild = 8, kWritesRefNx = 1, kWritesSideSpace = 4;

// With kOwnGrid set, rest has to begin with the three values from Grid; without it, rest holds
// timed companion writes or nothing.
std::string Run(uint8_t flags, const std::string& rest = "") {
    return SeedBytes().Byte(flags).Raw(rest).Bytes();
}
std::string Grid(int32_t cols, int32_t rows, int32_t side) {
    return BlockValueBytes(cols) + BlockValueBytes(rows) + BlockValueBytes(side);
}
// Separate bits, so that a run can combine them: a stand-alone Mira without dots is 8 | 4 | 2 =
// 14.
constexpr uint8_t kNoWindow = 1, kNoDots = 2, kStandAlone = 4, kMira = 8, kStray = 16,
                  kOwnGrid = 32;

// The start-up target's sensor byte: type (0 Zeto 0x41, 1 Mira 0x21), garbled answers, the
// stored grid (0 none, 1 4 x 3, 2 7 x 7, 3 3 x 5); its installation byte: config.txt (0 none,
// 1 a grid, 2 a request, 3 a grid beyond, 4 a grid that cannot be laid out), E4Config.txt, and
// no calibration run after start-up.
uint8_t Sensor(int type, unsigned garble, int stored) {
    // The type is bit 0, garble starts at bit 2 and the stored grid fills bits 6 and 7, so garble
    // must stay below 16 or it would change the grid. A Mira with a stored 7 x 7 grid is 1 | 2 <<
    // 6 = 129.
    return static_cast<uint8_t>(type | (garble << 2) | (stored << 6));
}
uint8_t Install(int config, bool e4, bool runAfter = true) {
    // config has the low three bits. The value 16 means no run, the reverse of runAfter, so a
    // default call leaves it clear. Install(3, true) gives 3 | 8 = 11 and Install(0, false, false)
    // gives 16.
    return static_cast<uint8_t>(config | (e4 ? 8 : 0) | (runAfter ? 0 : 16));
}
std::string Start(uint8_t sensor, uint8_t install, const std::string& writes = "") {
    return SeedBytes().Byte(sensor).Byte(install).Raw(writes).Bytes();
}

}  // namespace

// The two recorded seeds replay a session's reports byte for byte: the start-up part without
// kRunning and with replies taken, the pen part with kRunning and none taken. The others are
// composed by hand from points, with no-light frames to end a touch.
Seeds ReportDispatchSeeds(const RecordedSession& session) {
    // In calibration_request the order carries the meaning: CalibF is set during a touch, more
    // points arrive, replies are taken, and only then is the worker done and a new touch made.
    return {
        {"recorded_startup_replies", Reports(0, session.startupIn, true)},
        {"recorded_pen_use", Reports(kRunning, session.runningIn, false)},
        {"double_tap",
         Dispatch(kRunning).Point(960, 540, 4).NoLight(3).Point(963, 542, 4).NoLight(3).Bytes()},
        {"hold_still", Dispatch(kRunning | kHoldMode).Point(300, 700).Held(40).NoLight(3).Bytes()},
        {"hold_drag", Dispatch(kRunning | kHoldMode)
                          .Point(300, 700, 3)
                          .Point(340, 720, 3)
                          .Point(400, 760, 3)
                          .NoLight(2)
                          .Bytes()},
        {"hold_tap", Dispatch(kRunning | kHoldMode).Point(500, 500, 5).NoLight(2).Bytes()},
        {"triple_tap", Dispatch(kRunning | kSignKMode)
                           .Point(800, 400, 2)
                           .NoLight(2)
                           .Point(801, 401, 2)
                           .NoLight(2)
                           .Point(800, 402, 2)
                           .NoLight(30)
                           .Bytes()},
        {"gesture_long_touch",
         Dispatch(kRunning | kSignKMode).Point(200, 200, 8).Point(260, 240, 4).NoLight(4).Bytes()},
        {"calibration_request", Dispatch(kRunning)
                                    .Point(960, 540, 2)
                                    .Companion(0)
                                    .NoLight()
                                    .Point(960, 540, 3)
                                    .TakeReplies(20)
                                    .WorkerDone()
                                    .Point(100, 100, 3)
                                    .NoLight()
                                    .Bytes()},
        {"mode_changes", Dispatch(kRunning)
                             .Point(700, 300, 3)
                             .Companion(1)
                             .Point(700, 300, 3)
                             .Companion(2)
                             .Point(700, 300, 3)
                             .NoLight(3)
                             .Bytes()},
    };
}

Seeds CalRecordSeeds() {
    // The empty first argument selects the default camera, so the records differ only in their
    // grid and side space.
    auto record = [](int cols, int rows, int side) {
        return test::RecordForCamera({}, sim::CalGrid{cols, rows, side});
    };
    // A new device's flash gives the record of a sensor that has not been calibrated.
    sim::CalRecordBytes blank = sim::NewDeviceFlash().record;
    // 7 x 3 and 3 x 7 are both present, so that neither direction is always the longer one. Seeds
    // without kBuild stop short of the build step.
    return {
        {"grid_4x3_built", Record(record(4, 3, 5), kBuild)},
        {"grid_7x7_built", Record(record(7, 7, 5), kBuild)},
        {"grid_3x3_side1_built", Record(record(3, 3, 1), kBuild)},
        {"grid_7x3_built", Record(record(7, 3, 5), kBuild)},
        {"grid_3x7_side2", Record(record(3, 7, 2), 0)},
        {"grid_5x4_companion_grid", Record(record(5, 4, 4), kWritesRefNx, std::string(1, 3))},
        {"grid_4x3_companion_side0",
         Record(record(4, 3, 5), kWritesSideSpace | kBuild, std::string(1, 7))},
        {"never_written", Record(blank, kBuild)},
    };
}

Seeds CalibrationRunSeeds() {
    // The delays place the writes at different points of the run. In grid_written_after_layout the
    // second delay is 0, so RefNx and RefNy change together and no half-changed grid lingers
    // between them.
    return {
        {"grid_4x3", Run(0)},
        {"grid_7x7", Run(kOwnGrid, Grid(7, 7, 5))},
        {"grid_3x3_side1", Run(kOwnGrid, Grid(3, 3, 1))},
        {"grid_asked_too_large", Run(kOwnGrid, Grid(9, 12, 300))},
        {"mira_stand_alone_no_dots", Run(kMira | kStandAlone | kNoDots)},
        {"no_window_no_dots", Run(kNoWindow | kNoDots)},
        {"stray_light", Run(kStray)},
        {"hold_mode_written", Run(0, CompanionWriteBytes(3000, BlockField::HoldMode, 1))},
        {"request_again", Run(0, CompanionWriteBytes(6000, BlockField::CalibF, 1))},
        {"family_written", Run(0, CompanionWriteBytes(4000, BlockField::Type, 0x21))},
        {"grid_written_after_layout", Run(0, CompanionWriteBytes(400, BlockField::RefNx, 7) +
                                                 CompanionWriteBytes(0, BlockField::RefNy, 7))},
        {"state_written", Run(0, CompanionWriteBytes(1000, BlockField::DriverState, -1) +
                                     CompanionWriteBytes(100, BlockField::AnyByte, 0x55, 300))},
    };
}

Seeds StartupSeeds() {
    // The three garbled seeds share the stored grid and installation of zeto_stored_4x3, so only
    // the garbled answer sets them apart. The seeds that write a family or a grid during the start
    // pass false for runAfter and so end without a calibration run, while request_during_start
    // keeps the run.
    return {
        {"zeto_stored_4x3", Start(Sensor(0, 0, 1), Install(0, false))},
        {"zeto_never_calibrated", Start(Sensor(0, 0, 0), Install(0, false))},
        {"mira_stored_7x7", Start(Sensor(1, 0, 2), Install(0, false))},
        {"zeto_e4config_stored_3x5", Start(Sensor(0, 0, 3), Install(0, true))},
        {"record_checksum_wrong", Start(Sensor(0, sim::kGarbleRecord, 1), Install(0, false))},
        {"window_refused", Start(Sensor(0, sim::kGarbleWindow, 1), Install(0, false))},
        {"type_garbled", Start(Sensor(0, sim::kGarbleType, 1), Install(0, false))},
        {"stand_alone_grid", Start(Sensor(0, 0, 1), Install(1, false))},
        {"stand_alone_request", Start(Sensor(1, 0, 1), Install(2, false))},
        {"stand_alone_request_beyond", Start(Sensor(0, 0, 1), Install(3, true))},
        {"stand_alone_request_unusable", Start(Sensor(0, 0, 0), Install(4, false))},
        {"request_during_start", Start(Sensor(0, 0, 1), Install(0, false),
                                       CompanionWriteBytes(300, BlockField::CalibF, 1))},
        {"family_written_during_start", Start(Sensor(0, 0, 1), Install(0, false, false),
                                              CompanionWriteBytes(200, BlockField::Type, 0x21))},
        {"grid_written_during_start", Start(Sensor(0, 0, 1), Install(0, false, false),
                                            CompanionWriteBytes(2000, BlockField::RefNx, 7) +
                                                CompanionWriteBytes(0, BlockField::RefNy, 5))},
    };
}

}  // namespace padlink::fuzz
