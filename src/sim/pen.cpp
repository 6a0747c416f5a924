// The scripted pen: touches, drags, holds, taps and lifts at screen positions, frame by frame.
#include "sim/pen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace padlink::sim {

namespace {

// The longest step a script may ask for: over a day of frames is surely a typing error.
constexpr long kMaxFrames = 10'000'000;
// How far a hand held still wanders, in pixels.
constexpr double kTremorPx = 1.0;
// The grids a calibration may ask for: what the driver's reference grid can lay out.
constexpr long kMinGridSide = 2;
constexpr long kMaxGridSide = 8;
constexpr long kMaxSideSpace = 50;
constexpr int kDefaultSideSpace = 5;

// A row describes a command made of positions followed by a frame count. repeat, calibrate and
// unplug do not fit that form and are parsed separately.
struct Syntax {
    const char* name;
    PenStep::Kind kind;
    int positions;  // numbers before FRAMES
    bool framesOptional;
    const char* usage;
};

constexpr Syntax kCommands[] = {
    {"touch", PenStep::Touch, 2, false, "touch needs X Y FRAMES"},
    {"hold", PenStep::Hold, 2, false, "hold needs X Y FRAMES"},
    {"drag", PenStep::Drag, 4, false, "drag needs X1 Y1 X2 Y2 FRAMES"},
    {"tap", PenStep::Tap, 2, true, "tap needs X Y [FRAMES]"},
    {"lift", PenStep::Lift, 0, false, "lift needs FRAMES"},
    {"wait", PenStep::Wait, 0, false, "wait needs FRAMES"},
};

// The whole word must be a number, so "12px" is refused. strtod also accepts "inf" and "nan",
// which isfinite keeps out of the positions.
bool ReadNumber(const std::string& word, double* value) {
    char* end = nullptr;
    const double parsed = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

// A whole number from 1 to `max` (a frame count, a margin divisor).
bool ReadCount(const std::string& word, long max, int* count) {
    char* end = nullptr;
    // A number too large for long comes back as the largest long and so fails the test against
    // `max`. The limits used here also fit an int, which makes the cast lossless.
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || parsed < 1 || parsed > max) return false;
    *count = static_cast<int>(parsed);
    return true;
}

std::string At(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// "COLSxROWS" within the grids the driver lays out.
bool ReadGrid(const std::string& word, int* cols, int* rows) {
    char* end = nullptr;
    // For "4x3" the first conversion stops at the x and the second starts right after it. "4x"
    // fails because the second finds no digits.
    const long c = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || (*end != 'x' && *end != 'X')) return false;
    const char* second = end + 1;
    const long r = std::strtol(second, &end, 10);
    if (end == second || *end != '\0') return false;
    if (c < kMinGridSide || c > kMaxGridSide || r < kMinGridSide || r > kMaxGridSide) return false;
    *cols = static_cast<int>(c);
    *rows = static_cast<int>(r);
    return true;
}

bool ParseCalibrate(const std::vector<std::string>& words, int line, PenScript* script,
                    std::string* error) {
    if (words.size() < 2 || words.size() > 3) {
        // The comma operator sets the message first and then returns false. The error returns
        // below use the same form.
        return *error = At(line, "calibrate needs COLSxROWS [SIDESPACE]"), false;
    }
    PenStep step;
    step.kind = PenStep::Calibrate;
    if (!ReadGrid(words[1], &step.cols, &step.rows)) {
        return *error =
                   At(line, "'" + words[1] + "' is not a grid of 2 to 8 columns by 2 to 8 rows"),
               false;
    }
    step.sideSpace = kDefaultSideSpace;
    if (words.size() == 3 && !ReadCount(words[2], kMaxSideSpace, &step.sideSpace)) {
        return *error = At(line, "'" + words[2] + "' is not a margin divisor from 1 to " +
                                     std::to_string(kMaxSideSpace)),
               false;
    }
    // The step is added only when the whole command has proved valid.
    script->steps.push_back(step);
    return true;
}

bool EndsInUnplug(const PenScript& script) {
    return !script.steps.empty() && script.steps.back().kind == PenStep::Unplug;
}

// One command of a script; false with `error` set when it is not a valid one.
bool ParseCommand(const std::vector<std::string>& words, int line, PenScript* script,
                  std::string* error) {
    // This comes before the test for repeat, so that "unplug; repeat" is refused as well.
    if (EndsInUnplug(*script)) return *error = At(line, "nothing may follow unplug"), false;
    if (words[0] == "repeat") {
        if (words.size() != 1) return *error = At(line, "repeat takes nothing after it"), false;
        // repeat is a flag of the script and not a step, so playing it takes no frame.
        script->repeat = true;
        return true;
    }
    if (script->repeat) return *error = At(line, "nothing may follow repeat"), false;
    if (words[0] == "calibrate") return ParseCalibrate(words, line, script, error);
    if (words[0] == "unplug") {
        if (words.size() != 1) return *error = At(line, "unplug takes nothing after it"), false;
        PenStep step;
        step.kind = PenStep::Unplug;
        script->steps.push_back(step);
        return true;
    }
    for (const Syntax& syntax : kCommands) {
        if (words[0] != syntax.name) continue;
        const size_t given = words.size() - 1;
        const size_t full = static_cast<size_t>(syntax.positions) + 1;
        // A tap has two positions, so `full` is 3. "tap 10 20" gives 2 and passes because its
        // frame count may be left out.
        if (given != full && !(syntax.framesOptional && given + 1 == full)) {
            return *error = At(line, syntax.usage), false;
        }
        PenStep step;
        step.kind = syntax.kind;
        double* positions[] = {&step.x1, &step.y1, &step.x2, &step.y2};
        for (int i = 0; i < syntax.positions; ++i) {
            if (!ReadNumber(words[1 + i], positions[i])) {
                return *error = At(line, "'" + words[1 + i] + "' is not a number"), false;
            }
        }
        // This default lasts only for a tap without a count. The other commands in the table must
        // give one, which replaces it.
        step.frames = 3;
        if (given == full && !ReadCount(words[full], kMaxFrames, &step.frames)) {
            return *error = At(line, "'" + words[full] + "' is not a frame count from 1 to " +
                                         std::to_string(kMaxFrames)),
                   false;
        }
        script->steps.push_back(step);
        return true;
    }
    *error = At(line, "unknown command '" + words[0] + "'");
    return false;
}

}  // namespace

// A xorshift generator: its state can never become zero from a nonzero start, which is why the
// constructor replaces a zero seed. A zero state would repeat itself for ever. The largest state
// maps to +amount, and the smallest to almost -amount.
double Jitter::Next(double amount) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return amount * (2.0 * (state_ / 4294967295.0) - 1.0);
}

bool ParsePenScript(const std::string& text, PenScript* script, std::string* error) {
    // Parsing goes into a local script, so the caller's script is unchanged when a line is bad.
    PenScript parsed;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        // The comment is cut off before the line is split, so a ';' inside a comment does not
        // start a command.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream commands(line);
        std::string command;
        while (std::getline(commands, command, ';')) {
            std::istringstream in(command);
            std::vector<std::string> words;
            for (std::string word; in >> word;) words.push_back(word);
            if (words.empty()) continue;
            if (!ParseCommand(words, number, &parsed, error)) return false;
        }
    }
    if (parsed.repeat && parsed.steps.empty()) {
        *error = At(number, "repeat needs commands before it");
        return false;
    }
    *script = std::move(parsed);
    return true;
}

Pen::Pen(PenScript script) : script_(std::move(script)) {}

PenState Pen::Next() {
    // The restart happens in the same call that finds the script finished, so no idle frame comes
    // between two rounds. frame_ is already zero, because it was reset when the last step ended.
    if (Done() && script_.repeat) step_ = 0;
    if (Done()) {
        // The last position is kept with the pen marked absent, and later calls return the same
        // state.
        last_.present = false;
        return last_;
    }
    const PenStep& step = script_.steps[step_];
    PenState state;
    switch (step.kind) {
        case PenStep::Touch:
            state = {true, step.x1, step.y1};
            break;
        case PenStep::Hold:
            // The tremor is added to the fixed point and not to the last state, so the pen stays
            // within a pixel of it on each axis and does not drift. Inside braces x draws its
            // jitter before y, which keeps runs repeatable.
            state = {true, step.x1 + tremor_.Next(kTremorPx), step.y1 + tremor_.Next(kTremorPx)};
            break;
        case PenStep::Drag: {
            // Dividing by frames - 1 makes the stroke include both ends: 5 frames give 0, 0.25,
            // 0.5, 0.75 and 1. A stroke of one frame has no interval to divide and goes straight
            // to its end.
            const double w =
                step.frames > 1 ? static_cast<double>(frame_) / (step.frames - 1) : 1.0;
            state = {true, step.x1 + (step.x2 - step.x1) * w, step.y1 + (step.y2 - step.y1) * w};
            break;
        }
        case PenStep::Tap:
            // A tap lasts twice its frame count: with 3, frames 0 to 2 are on the screen and 3 to
            // 5 off it. The step length below has to match.
            state = {frame_ < step.frames, step.x1, step.y1};
            break;
        case PenStep::Lift:
            state = {false, last_.x, last_.y};
            break;
        case PenStep::Wait:
            state = last_;
            break;
        case PenStep::Calibrate:
        case PenStep::Unplug:
            state = {false, last_.x, last_.y};
            // While the host is not done, the return skips the frame count, so the same step is
            // played again on the next frame. Once it is done, the step's single frame passes and
            // the script moves on.
            if (!HostStepDone(step)) {
                last_ = state;
                return state;
            }
            break;
    }
    const int length = step.kind == PenStep::Tap ? 2 * step.frames : step.frames;
    if (++frame_ >= length) {
        frame_ = 0;
        ++step_;
    }
    // lift, wait and the host steps take their position from this state, so it must be updated on
    // each path.
    last_ = state;
    return state;
}

// Called once per frame for as long as the step lasts. Without a host it reports the step done at
// once and leaves requested_ false.
bool Pen::HostStepDone(const PenStep& step) {
    if (host_ == nullptr) return true;
    if (step.kind == PenStep::Unplug) {
        host_->Unplug();
        return true;
    }
    // A request is taken only from a running driver: one still starting up would leave it for
    // later, and one already calibrating would run again at once.
    if (!requested_) {
        // The first phase waits for a running driver and sends one request. It returns false even
        // then, so the second phase begins on the next frame at the earliest.
        if (host_->DriverRunning()) {
            host_->RequestCalibration(step.cols, step.rows, step.sideSpace);
            requested_ = true;
        }
        return false;
    }
    // The second phase relies on DriverRunning turning false as soon as a calibration is asked
    // for. If it still said true on the next frame, the step would end before the calibration was
    // over.
    if (!host_->DriverRunning()) return false;
    // Cleared so that the next calibrate step, or this one in a repeated script, sends its own
    // request.
    requested_ = false;
    return true;
}

}  // namespace padlink::sim
