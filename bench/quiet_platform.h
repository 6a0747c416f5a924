// A backend that does nothing: benchmarks of the running path measure the driver, not a recorder.
#pragma once

#include <cstdint>

#include "platform/recording/recording_platform.h"

namespace padlink {

// The recording backend with every effect of the running path swallowed; mouse events are only
// counted, to show that the path did reach the pointer.
class QuietPlatform : public RecordingPlatform {
  public:
    void DebugOut(const char*) override {}
    void SleepMs(uint32_t) override {}
    void PointerMove(double, double) override { ++mouseEvents; }
    void PointerButton(uint32_t) override { ++mouseEvents; }
    void KeepAwake() override {}

    uint64_t mouseEvents = 0;
};

}  // namespace padlink
