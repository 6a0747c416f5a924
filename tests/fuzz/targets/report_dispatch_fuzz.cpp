// Fuzz target: a sequence of input reports through the report dispatch, in command mode and in
// running mode, in every pointer mode, with the companion and the worker threads acting between
// reports. The tables are those of a calibration on the simulated camera, built once.
//
// Input: a byte of flags (running mode, HoldMode, SignKMode), then operations until the input
// ends, each an operation byte and its arguments (see Operate).
#include <array>
#include <cstdint>
#include <memory>

#include "app/driver_mode.h"
#include "app/padlink_dlg.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/command_channel.h"
#include "fuzz/support/calibrated_tables.h"
#include "fuzz/support/driver_reset.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_platform.h"
#include "fuzz/support/require.h"
#include "sim/camera.h"
#include "sim/position_frame.h"

namespace padlink::fuzz {
namespace {

using Report = std::array<uint8_t, 9>;

// Values the companion may write into a field it owns: the usual ones and the edges.
constexpr int32_t kFieldValues[] = {0, 1, 2, -1, 255, 256, INT32_MAX, INT32_MIN};

class DispatchRun {
  public:
    explicit DispatchRun(CPadlinkDlg& dialog) : dialog_(dialog) {}

    void Operate(FuzzInput& in);
    // The pointer mode changed during the input.
    bool ModeChanged() const { return modeChanged_; }

  private:
    void Deliver(Report report);
    void DeliverPosition(const sim::PositionPayload& payload);
    void DeliverScreenPoint(FuzzInput& in);
    void CompanionWrite(FuzzInput& in);

    CPadlinkDlg& dialog_;
    const sim::Camera camera_;
    sim::PositionPayload lastPosition_{};
    bool modeChanged_ = false;
};

void DispatchRun::Deliver(Report report) {
    dialog_.OnSensorReport(report.data());
}

void DispatchRun::DeliverPosition(const sim::PositionPayload& payload) {
    Report header{};
    Report data{};
    sim::PositionReports(payload, &header, &data);
    Deliver(header);
    Deliver(data);
    lastPosition_ = payload;
}

// The pen at a pixel of the screen, seen by the simulated camera, with a reflection beside it
// now and then: positions that map onto the screen and drive the pointer modes.
void DispatchRun::DeliverScreenPoint(FuzzInput& in) {
    const sim::CameraConfig& config = camera_.Config();
    sim::SensorLight lights[2];
    camera_.ToSensor(in.Below(config.screenW), in.Below(config.screenH), &lights[0].u,
                     &lights[0].v);
    lights[1] = {lights[0].u + in.Byte() / 8.0, lights[0].v + in.Byte() / 8.0, 90};
    DeliverPosition(sim::EncodePayload(lights, in.Flag() ? 2 : 1));
}

void DispatchRun::CompanionWrite(FuzzInput& in) {
    int field = in.Below(3);
    int32_t value = kFieldValues[in.Below(sizeof kFieldValues / sizeof kFieldValues[0])];
    if (field == 0) {
        ShareStore(lpShare->CalibF, value);
        return;
    }
    modeChanged_ = true;
    ShareStore(field == 1 ? lpShare->HoldMode : lpShare->SignKMode, value);
}

void DispatchRun::Operate(FuzzInput& in) {
    switch (in.Below(10)) {
        case 0: {  // any report at all
            Report report{};
            std::vector<uint8_t> bytes = in.Bytes(report.size());
            std::copy(bytes.begin(), bytes.end(), report.begin());
            Deliver(report);
            break;
        }
        case 1: {  // a position frame of any payload
            sim::PositionPayload payload{};
            std::vector<uint8_t> bytes = in.Bytes(payload.size());
            std::copy(bytes.begin(), bytes.end(), payload.begin());
            DeliverPosition(payload);
            break;
        }
        case 2:
            Deliver(sim::NoLightReport());
            break;
        case 3:
        case 4:
            DeliverScreenPoint(in);
            break;
        case 5:  // the pen held where it is, for some frames
            for (int n = in.Byte(); n > 0; --n) DeliverPosition(lastPosition_);
            break;
        case 6:
            CompanionWrite(in);
            break;
        case 7:  // start-up or a calibration run switches the mode
            sys.SystemRunning = in.Flag() ? 1 : 0;
            break;
        case 8: {  // the worker takes replies
            uint8_t replies[256];
            TakeReply(replies, in.Byte());
            break;
        }
        default:  // the worker that owned the channel has finished and the driver runs
            TakeHandOver().Release();
            sys.SystemRunning = 1;
            break;
    }
}

// Each button goes down and up in turn, beginning with down, as long as one pointer mode drives
// it (each mode keeps its own button state, so a change of mode may leave one down).
bool ButtonsAlternate(const std::vector<uint32_t>& buttons) {
    bool leftDown = false;
    bool rightDown = false;
    for (uint32_t flags : buttons) {
        if (flags & kMouseLeftDown) {
            if (leftDown) return false;
            leftDown = true;
        }
        if (flags & kMouseLeftUp) {
            if (!leftDown) return false;
            leftDown = false;
        }
        if (flags & kMouseRightDown) {
            if (rightDown) return false;
            rightDown = true;
        }
        if (flags & kMouseRightUp) {
            if (!rightDown) return false;
            rightDown = false;
        }
    }
    return true;
}

}  // namespace
}  // namespace padlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace padlink;
    using namespace padlink::fuzz;
    static ShareBlock block;
    auto plat = std::make_unique<FuzzPlatform>();
    StartInput(*plat, block);
    UseCalibratedTables(*plat);

    FuzzInput in(data, size);
    uint8_t flags = in.Byte();
    sys.SystemRunning = flags & 1;
    ShareStore(block.HoldMode, (flags >> 1) & 1);
    ShareStore(block.SignKMode, (flags >> 2) & 1);
    ShareStore(block.DriverState, sys.SystemRunning == 1 ? Running : Connected);

    CPadlinkDlg dialog;
    DispatchRun run(dialog);
    while (!in.Empty()) run.Operate(in);

    if (!run.ModeChanged()) {
        Require(ButtonsAlternate(plat->Buttons()), "a button went down or up twice in a row");
    }
    SetPlatform(nullptr);
    return 0;
}
