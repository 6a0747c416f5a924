// Report sequences for the pointer modes written as tables, replayed through PointerInput.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/recording_fixture.h"

namespace padlink::test {

// One report: the point-present flag, the point, and the effects it must cause in the compact
// form of Compact(), joined by " | " ("" for none).
struct Report {
    int present;
    double x;
    double y;
    std::string effects;
};

inline Report At(double x, double y, std::string effects = "") {
    return {1, x, y, std::move(effects)};
}
inline Report Lift(std::string effects = "") {
    return {0, 0.0, 0.0, std::move(effects)};
}

// `count` copies of one report.
std::vector<Report> Times(int count, const Report& report);
// Sequences one after the other.
std::vector<Report> Then(std::initializer_list<std::vector<Report>> parts);

// Recorded events in a short form: "move 101,100", "Ldown", "Lup", "Rdown", "Rup", "awake",
// "sleep 5", "debug <text>"; anything else as recorded.
std::string Compact(const std::vector<std::string>& events);

// A named sequence, for tables of cases.
struct Sequence {
    const char* name;
    std::vector<Report> reports;
};

// Fresh pointer modes, the report clock at 0 and a screen scale of 1 so that moves read in
// pixels.
class PointerTest : public RecordingTest {
  protected:
    void SetUp() override;

    void SelectModes(int signK, int hold);
    // One report as the dispatch makes it: the clock advances by 1, then PointerInput runs.
    // Returns the effects of this report in compact form.
    std::string Step(int present, double x, double y);
    // Replays the reports and checks the effects of each one.
    void Play(const std::vector<Report>& reports);
};

}  // namespace padlink::test
