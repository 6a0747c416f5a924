// The recording backend as the fuzz targets use it: quiet, bounded in simulated time, with the
// process's end turned into the end of one input, and with a hook at every moment at which
// another process could act (the companion writing the shared block).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/recording/recording_platform.h"
#include "sim/cal_responder.h"

namespace padlink::fuzz {

// Thrown when the driver ends the process (a silent sensor, an unknown type): the fuzz target
// ends its input there, as the process would.
struct DriverExit {
    int code;
};

// Thrown when an input has used up its simulated time: the driver waits without end by design
// (a calibration target that the pen never reaches), which is no finding. It is thrown only from
// a wait of the worker itself, never from one inside a report's handling, so that it never
// passes through the reader's read step.
struct TimeUsedUp {};

struct ShownTarget {
    int x, y;
};

class FuzzPlatform : public RecordingPlatform {
  public:
    FuzzPlatform();

    // Called at every moment: at each platform call of the driver and at each millisecond of
    // simulated time.
    void SetMomentHook(std::function<void()> hook) { momentHook_ = std::move(hook); }
    // Simulated time after which the worker's next wait ends the input (TimeUsedUp); 0 for none.
    void SetTimeBudget(uint64_t ms) { budgetEnd_ = ms == 0 ? 0 : NowMs() + ms; }
    // The person at the screen: sees what the companion shows and the circles the driver draws.
    void SetPerson(sim::CalResponder* person) { person_ = person; }
    // Every calibration target shown so far, by companion message or green circle, in order;
    // a target shown both ways counts once. More than a calibration holds is a finding.
    const std::vector<ShownTarget>& Shown() const { return shown_; }
    // How many threads the driver asked for with this entry (they are recorded, not run: the
    // target runs them itself where it needs them).
    int ThreadsStarted(void (*entry)(void*)) const;
    // The flags of every button event (a mouse event without motion), in order.
    const std::vector<uint32_t>& Buttons() const { return buttons_; }

    void DebugOut(const char* text) override;
    void StdOut(const char* text) override;
    void MessageBox(const char* caption, const char* text) override;
    void SleepMs(uint32_t ms) override;
    void StartThread(void (*entry)(void*), void* arg) override;
    void ToneOrWait(uint32_t hz, uint32_t ms, bool sound) override;
    void PointerMove(double x, double y) override;
    void PointerButton(uint32_t button) override;
    void KeepAwake() override;
    void ScreenSize(int* width, int* height) override;
    void DrawCircle(int x, int y, TargetColour colour) override;
    void Repaint() override;
    bool FindCalWindow() override;
    void SendCalMessage(int message, int wParam, int lParam) override;
    bool HidWrite(HidHandle* handle, const uint8_t report[9]) override;

  private:
    class Waiting;

    void Moment();
    // Ends the input when its time is used up and the wait is the worker's own.
    void CheckBudget();
    void ShowTarget(int x, int y);

    std::function<void()> momentHook_;
    uint64_t budgetEnd_ = 0;
    int waitDepth_ = 0;  // waits in progress: a wait inside a wait is a report's
    sim::CalResponder* person_ = nullptr;
    std::vector<ShownTarget> shown_;
    std::vector<uint32_t> buttons_;
    std::vector<void (*)(void*)> threads_;
};

}  // namespace padlink::fuzz
