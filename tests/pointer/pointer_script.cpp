// Replay of report tables through the pointer entry, and the compact form of their effects.
#include "pointer/pointer_script.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/point.h"
#include "core/report_count.h"
#include "pointer/pointer_input.h"

namespace padlink::test {

std::vector<Report> Times(int count, const Report& report) {
    return std::vector<Report>(static_cast<size_t>(count), report);
}

std::vector<Report> Then(std::initializer_list<std::vector<Report>> parts) {
    std::vector<Report> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

namespace {

// The scan must fill five fields, the last two of them zero; otherwise the event is returned as
// recorded. This is how "awake" and "sleep 5" pass through, and how an unexpected mouse event
// stays visible in a failed comparison. For example "mouse 0x8001 100 100 0 0" becomes "move
// 100,100".
std::string CompactOne(const std::string& event) {
    unsigned flags = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    unsigned data = 0;
    unsigned extra = 0;
    if (std::sscanf(event.c_str(), "mouse 0x%x %" SCNd32 " %" SCNd32 " %u %u", &flags, &dx, &dy,
                    &data, &extra) != 5 ||
        data != 0 || extra != 0)
        return event;
    // Button events carry 1, 1 as their movement. One with other values keeps its raw form, so it
    // cannot match "Ldown" or "Rup" in a table.
    const bool buttonArgs = dx == 1 && dy == 1;
    if (flags == 0x8001) return "move " + std::to_string(dx) + "," + std::to_string(dy);
    if (flags == 0x0002 && buttonArgs) return "Ldown";
    if (flags == 0x0004 && buttonArgs) return "Lup";
    if (flags == 0x0008 && buttonArgs) return "Rdown";
    if (flags == 0x0010 && buttonArgs) return "Rup";
    return event;
}

}  // namespace

std::string Compact(const std::vector<std::string>& events) {
    std::string out;
    for (const std::string& event : events) {
        if (!out.empty()) out += " | ";
        out += CompactOne(event);
    }
    return out;
}

void PointerTest::SetUp() {
    RecordingTest::SetUp();
    // A screen 65535 pixels across: the traced absolute units are the pixels, truncated.
    plat().SetScreenSize(65535, 65535);
}

void PointerTest::SelectModes(int signK, int hold) {
    ShareStore(share().SignKMode, signK);
    ShareStore(share().HoldMode, hold);
}

std::string PointerTest::Step(int present, double x, double y) {
    // The recording runs on over a whole test, so this count marks where the events of the present
    // report begin.
    const size_t before = plat().Events().size();
    // The dispatch's counter wraps around like the 32-bit counter it is.
    reportClock.ReportCount = static_cast<int>(static_cast<uint32_t>(reportClock.ReportCount) + 1u);
    // Without a point, x and y are dropped and the pointer code gets an empty optional.
    PointerInput(present != 0 ? std::optional<Point>(Point{x, y}) : std::nullopt);
    const std::vector<std::string> events = plat().Events();
    return Compact(
        std::vector<std::string>(events.begin() + static_cast<long>(before), events.end()));
}

void PointerTest::Play(const std::vector<Report>& reports) {
    for (size_t i = 0; i < reports.size(); ++i) {
        const Report& r = reports[i];
        // A mismatch does not stop the replay, so one wrong report can make later ones fail too;
        // the first number printed, counted from 1, is the one to look at.
        EXPECT_EQ(Step(r.present, r.x, r.y), r.effects)
            << "report " << i + 1 << (r.present != 0 ? " with a point" : " without a point");
    }
}

}  // namespace padlink::test
