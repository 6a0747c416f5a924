// The fuzz targets' recording backend.
#include "fuzz/support/fuzz_platform.h"

#include "fuzz/support/require.h"
#include "tables/cal_record.h"

namespace padlink::fuzz {

namespace {

// Must not return to the driver, so it unwinds the driver's stack with an exception that carries
// the exit code.
[[noreturn]] void ThrowDriverExit(int code) {
    throw DriverExit{code};
}

// wParam codes of the companion's notices (with lParam 0); any other message shows a target.
bool IsNotice(int wParam, int lParam) {
    // Needs both parts to match: (4, 0) is a notice, but (4, 300) is a target at x 4, y 300.
    return lParam == 0 && (wParam == 4 || wParam == 5 || wParam == 7);
}

}  // namespace

// The time hook makes passing simulated time count as moments too, in addition to the driver's
// calls into the platform.
FuzzPlatform::FuzzPlatform() {
    RecordSleeps(false);
    SetExitHandler(ThrowDriverExit);
    AddTimeHook([this](uint64_t) { Moment(); });
}

// The overrides below call this before the recording backend does its work, so whatever the hook
// changes is in place before the call takes effect.
void FuzzPlatform::Moment() {
    if (momentHook_) momentHook_();
}

void FuzzPlatform::CheckBudget() {
    // An end of 0 means no budget. A wait begun while another is in progress is let through, so
    // the exception is thrown from an outermost wait and not from inside the backend's own.
    if (waitDepth_ == 0 && budgetEnd_ != 0 && NowMs() >= budgetEnd_) throw TimeUsedUp{};
}

// Counts a wait in progress for as long as it lives.
class FuzzPlatform::Waiting {
  public:
    explicit Waiting(int& depth) : depth_(depth) { ++depth_; }
    ~Waiting() { --depth_; }
    // A copy would lower the shared depth a second time when destroyed.
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

  private:
    int& depth_;
};

void FuzzPlatform::ShowTarget(int x, int y) {
    // Drawing the same target again in a row does not count, but returning to it does: A, A, B, A
    // is recorded as three targets.
    if (shown_.empty() || shown_.back().x != x || shown_.back().y != y) shown_.push_back({x, y});
    // Checked before the pen is captured there: the capture of a point beyond the calibration's
    // room would write past it, where the sanitizers may not see it.
    Require(shown_.size() <= static_cast<size_t>(kMaxCalPoints),
            "a calibration run shows more targets than the calibration holds");
    if (person_ != nullptr) person_->ShowTarget(x, y);
}

int FuzzPlatform::ThreadsStarted(void (*entry)(void*)) const {
    int count = 0;
    // Counts starts, not threads still running, and the same entry started twice counts twice.
    for (auto started : threads_) count += started == entry ? 1 : 0;
    return count;
}

void FuzzPlatform::DebugOut(const char* text) {
    Moment();
    RecordingPlatform::DebugOut(text);
}

void FuzzPlatform::StdOut(const char* text) {
    Moment();
    RecordingPlatform::StdOut(text);
}

void FuzzPlatform::MessageBox(const char* caption, const char* text) {
    Moment();
    RecordingPlatform::MessageBox(caption, text);
}

void FuzzPlatform::SleepMs(uint32_t ms) {
    Moment();
    // Has to come before Waiting, which raises the depth and would keep the check from ever
    // firing. Waiting's destructor lowers the depth again even if an exception leaves the sleep.
    CheckBudget();
    Waiting waiting(waitDepth_);
    RecordingPlatform::SleepMs(ms);
}

void FuzzPlatform::StartThread(void (*entry)(void*), void* arg) {
    Moment();
    RecordingPlatform::StartThread(entry, arg);
    // Noted after the backend's call returns, so ThreadsStarted does not yet count this start
    // while that call runs.
    threads_.push_back(entry);
}

void FuzzPlatform::ToneOrWait(uint32_t hz, uint32_t ms, bool sound) {
    Moment();
    // Same order as in SleepMs, for the same reason: a tone takes simulated time too.
    CheckBudget();
    Waiting waiting(waitDepth_);
    RecordingPlatform::ToneOrWait(hz, ms, sound);
}

void FuzzPlatform::PointerMove(double x, double y) {
    Moment();
    RecordingPlatform::PointerMove(x, y);
}

void FuzzPlatform::PointerButton(uint32_t button) {
    Moment();
    RecordingPlatform::PointerButton(button);
    buttons_.push_back(button);
}

void FuzzPlatform::KeepAwake() {
    Moment();
    RecordingPlatform::KeepAwake();
}

void FuzzPlatform::ScreenSize(int* width, int* height) {
    Moment();
    RecordingPlatform::ScreenSize(width, height);
}

void FuzzPlatform::DrawCircle(int x, int y, TargetColour colour) {
    Moment();
    RecordingPlatform::DrawCircle(x, y, colour);
    // Just green circles count as targets being shown; other colours are recorded and nothing
    // more. The drawing is recorded first, so it is in the log even when ShowTarget's limit stops
    // the run.
    if (colour == TargetColour::Green) ShowTarget(x, y);
}

void FuzzPlatform::Repaint() {
    Moment();
    RecordingPlatform::Repaint();
}

bool FuzzPlatform::FindCalWindow() {
    Moment();
    return RecordingPlatform::FindCalWindow();
}

void FuzzPlatform::SendCalMessage(int message, int wParam, int lParam) {
    Moment();
    RecordingPlatform::SendCalMessage(message, wParam, lParam);
    // The other way a target is shown: the message carries its position in wParam and lParam. Both
    // ways feed the same list and the same limit.
    if (!IsNotice(wParam, lParam)) ShowTarget(wParam, lParam);
}

bool FuzzPlatform::HidWrite(HidHandle* handle, const uint8_t report[9]) {
    Moment();
    return RecordingPlatform::HidWrite(handle, report);
}

}  // namespace padlink::fuzz
