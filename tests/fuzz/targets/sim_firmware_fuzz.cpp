// Fuzz target: the simulated firmware's input. A sequence of output reports as any host might
// write them, with the firmware's clock moving and its reports taken between them, against a
// scene with a light in view now and then.
//
// Input: a byte for the firmware (family, garbled answers, silent, running at power-up, a
// stored calibration), then operations until the input ends: an output report (its nine bytes),
// time passing, or a reconnection.
#include <cstdint>
#include <vector>

#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/require.h"
#include "sim/firmware.h"
#include "support/stored_calibration.h"

namespace padlink::fuzz {
namespace {

// A pen that the camera sees on some frames and not on others, and a second light beside it.
class BlinkingScene : public sim::Scene {
  public:
    int NextFrame(sim::SensorLight* lights, int max) override {
        ++frame_;
        if (frame_ % 3 == 0 || max < 2) return 0;
        lights[0] = {400.0 + frame_ % 50, 300.0, 200};
        lights[1] = {420.0, 310.0 + frame_ % 7, 90};
        return frame_ % 3 == 1 ? 1 : 2;
    }

  private:
    int frame_ = 0;
};

sim::FirmwareOptions ReadOptions(FuzzInput& in) {
    uint8_t b = in.Byte();
    sim::FirmwareOptions options;
    options.type = (b & 1) != 0 ? 0x21 : 0x41;
    options.garble = (b >> 1) & sim::kGarbleAll;
    options.silent = (b & 0x20) != 0;
    options.runAtPowerUp = (b & 0x40) == 0;
    options.dropEvery = (b & 0x80) != 0 ? 4 : 0;
    return options;
}

}  // namespace
}  // namespace padlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace padlink;
    using namespace padlink::fuzz;
    FuzzInput in(data, size);
    BlinkingScene scene;
    sim::Firmware firmware(ReadOptions(in), &scene);
    firmware.SetFlash(test::CalibratedFlash());
    uint64_t now = 0;
    uint8_t report[9];
    while (!in.Empty()) {
        switch (in.Below(4)) {
            case 0:
            case 1: {
                std::vector<uint8_t> out = in.Bytes(9);
                firmware.HostWrite(out.data());
                break;
            }
            case 2:
                now += in.U16();
                firmware.AdvanceTo(now);
                for (int n = in.Byte(); n > 0 && firmware.PopReport(report); --n) {
                    Require(report[7] >= 1 && report[7] <= 6, "a report counts no payload bytes");
                }
                break;
            default:
                firmware.Reconnect();
                break;
        }
        Require(firmware.PendingReports() <= sim::kMaxPendingReports,
                "the firmware keeps more reports than its buffer holds");
    }
    return 0;
}
