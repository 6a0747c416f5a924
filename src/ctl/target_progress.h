// Where a calibration run stands, as its messages to "SCWCAL_WINDOW" tell it.
#pragma once

#include <string>

#include "companion/cal_messages.h"
#include "companion/companion_socket.h"

namespace padlink {

enum class CalEvent { Start, Target, TargetsDone, Stored, Other };

// What a message means. A target's pixel position could itself be 4, 5 or 7 only with a
// zero lParam on the top screen row, which no grid puts a target on in practice.
CalEvent ClassifyCalMessage(const CalWireMessage& msg);

// "target 3 of 12", or "target 3" when the total is not known (0) or already passed.
std::string TargetCountText(int number, int total);

struct TargetPoint {
    int x = 0;
    int y = 0;
};

class TargetProgress {
  public:
    static constexpr int kMaxPoints = 64;  // the largest grid the driver lays out, 8 x 8

    // A new run with `total` targets (0 when not known).
    void Begin(int total);
    // Takes one message and says what it was.
    CalEvent Take(const CalWireMessage& msg);

    int Total() const { return total_; }
    bool HasCurrent() const { return hasCurrent_; }
    TargetPoint Current() const { return current_; }
    int CapturedCount() const { return captured_; }
    TargetPoint Captured(int i) const { return done_[i]; }
    bool TargetsDone() const { return targetsDone_; }

    // The line under the target: the count, or what the run is doing.
    std::string HeadLine() const;
    // One line per message, for a terminal without the window.
    std::string Describe(const CalWireMessage& msg, CalEvent event) const;

  private:
    void CaptureCurrent();

    int total_ = 0;
    int number_ = 0;
    bool hasCurrent_ = false;
    bool targetsDone_ = false;
    TargetPoint current_;
    TargetPoint done_[kMaxPoints];
    int captured_ = 0;
};

}  // namespace padlink
