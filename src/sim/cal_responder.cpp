// The person at the screen during a calibration run: touches each target the driver shows.
#include "sim/cal_responder.h"

namespace padlink::sim {

namespace {

// Pixel positions of one axis of the grid: a margin of (size / n) / sideSpace at both ends and
// the other positions spread evenly between, truncated as the driver truncates them.
int GridPixel(int size, int n, int sideSpace, int i) {
    // Both divisions drop the remainder. With size 1920, n 4 and sideSpace 5 the margin is 480 / 5
    // = 96, and the positions are 96, 672, 1248 and 1824.
    const int margin = (size / n) / sideSpace;
    return static_cast<int>(margin + static_cast<double>(i * (size - 2 * margin)) / (n - 1));
}

}  // namespace

std::vector<PenState> GridTargets(const CalGrid& grid, int screenW, int screenH) {
    std::vector<PenState> targets;
    // GridPixel divides by n - 1 and by sideSpace, so a grid that would make either zero yields no
    // targets.
    if (grid.cols < 2 || grid.rows < 2 || grid.sideSpace <= 0) return targets;
    for (int row = 0; row < grid.rows; ++row) {
        for (int col = 0; col < grid.cols; ++col) {
            targets.push_back(
                {true, static_cast<double>(GridPixel(screenW, grid.cols, grid.sideSpace, col)),
                 static_cast<double>(GridPixel(screenH, grid.rows, grid.sideSpace, row))});
        }
    }
    return targets;
}

bool GridOfRecord(const CalRecordBytes& record, CalGrid* grid) {
    const int rows = record[0];
    // Byte 2 is the ratio of columns to rows in tenths, rounded to the nearest whole: 3 rows and
    // 13 give 3.9, so 4 columns.
    const int cols = static_cast<int>(record[2] / 10.0 * rows + 0.5);
    const int points = rows * cols;
    if (rows < 3 || rows > 7 || cols < 3 || cols > 7 || points < 9 || points > 49) return false;
    if (record[1] == 0) return false;
    *grid = {cols, rows, record[1]};
    return true;
}

CalResponder::CalResponder(int screenW, int screenH, const ResponderTiming& timing)
    : screenW_(screenW), screenH_(screenH), timing_(timing) {}

// Each call restarts the answer with a full lift, even in the middle of a touch, and drops any
// untold run.
void CalResponder::ShowTarget(double x, double y) {
    std::lock_guard lock(mutex_);
    auto_ = false;
    autoTargets_.clear();
    targetX_ = x;
    targetY_ = y;
    liftLeft_ = timing_.liftFrames;
    touchLeft_ = timing_.touchFrames;
    told_ = true;
}

void CalResponder::EndTargets() {
    std::lock_guard lock(mutex_);
    told_ = false;
    liftLeft_ = 0;
    touchLeft_ = 0;
}

void CalResponder::SetAuto(bool on) {
    std::lock_guard lock(mutex_);
    auto_ = on;
    if (!on) autoTargets_.clear();
}

void CalResponder::SetGrid(const CalGrid& grid) {
    std::lock_guard lock(mutex_);
    grid_ = grid;
    gridFixed_ = true;
}

void CalResponder::LearnRecord(const CalRecordBytes& record) {
    std::lock_guard lock(mutex_);
    if (gridFixed_) return;
    CalGrid learned;
    // An unusable record brings back the default grid rather than keeping the one learned before.
    grid_ = GridOfRecord(record, &learned) ? learned : CalGrid{};
}

// A run is recognised only by its order: window opened, then two register writes or a MiraCam of
// 0, then Run. A Run without those steps before it starts no targets.
void CalResponder::OnEvent(const FirmwareEvent& event) {
    std::lock_guard lock(mutex_);
    if (!auto_) return;
    switch (event.kind) {
        case FirmwareEvent::WindowAccepted:
            // The light check opens the whole window before any target is shown.
            watch_ = event.value ? Watch::WindowOpen : Watch::Idle;
            registerWrites_ = 0;
            break;
        case FirmwareEvent::RegisterWrite:
            // The camera raise, then its restore (Zeto family).
            if (watch_ == Watch::WindowOpen && ++registerWrites_ >= 2) watch_ = Watch::Restored;
            break;
        case FirmwareEvent::MiraCam:
            if (watch_ == Watch::WindowOpen && event.value == 0) watch_ = Watch::Restored;
            break;
        case FirmwareEvent::Run:
            if (watch_ == Watch::Restored) {
                // The run's own 'r': the targets follow, one by one.
                watch_ = Watch::Idle;
                autoTargets_ = GridTargets(grid_, screenW_, screenH_);
                autoFrame_ = 0;
            }
            break;
        case FirmwareEvent::Hold:
            // Held after the last target, or the run ended some other way.
            autoTargets_.clear();
            break;
        default:
            break;
    }
}

bool CalResponder::NextFrame(PenState* state) {
    std::lock_guard lock(mutex_);
    // Both counts at zero mean one lift and touch is finished, so refilling them here starts the
    // next without a gap.
    if (told_ && timing_.repeatTold && liftLeft_ == 0 && touchLeft_ == 0) {
        liftLeft_ = timing_.liftFrames;
        touchLeft_ = timing_.touchFrames;
    }
    if (liftLeft_ > 0) {
        --liftLeft_;
        *state = {false, targetX_, targetY_};
        return true;
    }
    if (touchLeft_ > 0) {
        --touchLeft_;
        *state = {true, targetX_ + jitter_.Next(timing_.jitterPx),
                  targetY_ + jitter_.Next(timing_.jitterPx)};
        return true;
    }
    // With no answer or run in progress the caller keeps control of the pen.
    if (autoTargets_.empty()) return false;
    const long frame = autoFrame_++;
    const long sinceLead = frame - timing_.autoLeadFrames;
    // The lead is tested separately because integer division would turn -29 / 70 into 0, the first
    // target. By default, target 0 starts at frame 30, target 1 at frame 100, and a run of 12 ends
    // at frame 870.
    const long target = sinceLead < 0 ? -1 : sinceLead / timing_.autoPeriodFrames;
    if (target >= static_cast<long>(autoTargets_.size())) {
        // The run closes with one lifted frame; the next call finds the list empty and returns
        // false.
        autoTargets_.clear();
        *state = {false, 0.0, 0.0};
        return true;
    }
    const bool touching =
        target >= 0 && sinceLead % timing_.autoPeriodFrames < timing_.autoTouchFrames;
    // During the lead the target is -1, so the lifted pen already waits at the first target.
    const PenState& at = autoTargets_[target < 0 ? 0 : target];
    *state = {touching, at.x + (touching ? jitter_.Next(timing_.jitterPx) : 0.0),
              at.y + (touching ? jitter_.Next(timing_.jitterPx) : 0.0)};
    return true;
}

}  // namespace padlink::sim
