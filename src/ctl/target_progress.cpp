// Following a calibration run through its messages to the calibration window.
#include "ctl/target_progress.h"

#include <cstdio>

namespace padlink {

// Follows a run purely from its messages. Take classifies each one and updates the state; a new
// target, or the end of the targets, is what marks the previous target as captured. HeadLine and
// Describe only read that state, so Describe must come after Take for the same message, or its
// target number would be one behind.
CalEvent ClassifyCalMessage(const CalWireMessage& msg) {
    if (msg.message != kCalMessage) return CalEvent::Other;
    // The control codes count only with a zero lParam; with another lParam the same wParam is a
    // target's x position. An unknown wParam with a zero lParam is also taken as a target.
    if (msg.lParam == 0) {
        if (msg.wParam == kCalStart) return CalEvent::Start;
        if (msg.wParam == kCalTargetsDone) return CalEvent::TargetsDone;
        if (msg.wParam == kCalStored) return CalEvent::Stored;
    }
    return CalEvent::Target;
}

std::string TargetCountText(int number, int total) {
    char buf[64];
    // Target 13 of an expected 12 reads "target 13", as does a target when the total is 0.
    if (total > 0 && number <= total) {
        std::snprintf(buf, sizeof buf, "target %d of %d", number, total);
    } else {
        std::snprintf(buf, sizeof buf, "target %d", number);
    }
    return buf;
}

void TargetProgress::Begin(int total) {
    *this = TargetProgress();
    total_ = total > 0 ? total : 0;
}

// The driver moves on to the next target only once the pen was seen at the current one.
void TargetProgress::CaptureCurrent() {
    // Makes a repeated call harmless: one target is never counted twice.
    if (!hasCurrent_) return;
    // Points beyond the array's 64 places are dropped, while number_ goes on counting.
    if (captured_ < kMaxPoints) done_[captured_++] = current_;
    hasCurrent_ = false;
}

CalEvent TargetProgress::Take(const CalWireMessage& msg) {
    CalEvent event = ClassifyCalMessage(msg);
    switch (event) {
        case CalEvent::Start:
            // The total is passed by value, so it survives the reset inside Begin, and a run that
            // starts again keeps it.
            Begin(total_);
            break;
        case CalEvent::Target:
            // Must come before the new position is stored, or the old one would be lost. After the
            // third target message number_ is 3 and captured_ is 2.
            CaptureCurrent();
            current_ = {msg.wParam, msg.lParam};
            hasCurrent_ = true;
            ++number_;
            break;
        case CalEvent::TargetsDone:
            CaptureCurrent();
            targetsDone_ = true;
            break;
        case CalEvent::Stored:
        case CalEvent::Other:
            break;
    }
    return event;
}

std::string TargetProgress::HeadLine() const {
    // Tested first because number_ keeps its last value once the targets are done.
    if (targetsDone_) return "all targets captured, storing the calibration";
    if (number_ == 0) return "calibration starts";
    return TargetCountText(number_, total_);
}

std::string TargetProgress::Describe(const CalWireMessage& msg, CalEvent event) const {
    char buf[160];
    // Three numbers and their spaces take at most 37 characters, so n never passes the end of the
    // buffer.
    int n = std::snprintf(buf, sizeof buf, "%d %d %d  ", msg.message, msg.wParam, msg.lParam);
    std::string line(buf, static_cast<size_t>(n));
    switch (event) {
        case CalEvent::Start:
            line += "calibration starts";
            if (total_ > 0) line += " (" + std::to_string(total_) + " targets)";
            break;
        case CalEvent::Target:
            // The buffer can be used again, since its first content was already copied into the
            // line.
            std::snprintf(buf, sizeof buf, " at %d,%d", msg.wParam, msg.lParam);
            line += TargetCountText(number_, total_) + buf;
            break;
        case CalEvent::TargetsDone:
            line += "all " + std::to_string(captured_) + " targets captured";
            break;
        case CalEvent::Stored:
            line += "calibration handed to the sensor";
            break;
        case CalEvent::Other:
            line += "not a calibration message";
            break;
    }
    return line;
}

}  // namespace padlink
