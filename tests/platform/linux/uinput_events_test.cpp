// The virtual pointer's events for each mouse_event form, written to a pipe and read back.
#include "platform/linux/uinput_events.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "platform/platform.h"

namespace padlink::test {
namespace {

struct Event {
    uint16_t type;
    uint16_t code;
    int32_t value;
    bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) {
    *os << "{" << e.type << "," << e.code << "," << e.value << "}";
}

// Writes one form through a pipe, as it would go to /dev/uinput, and decodes the records.
std::vector<Event> WrittenEvents(uint32_t flags, int32_t dx, int32_t dy) {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_NONBLOCK), 0);
    EXPECT_TRUE(WriteMouseForm(fds[1], flags, dx, dy));
    close(fds[1]);
    std::vector<Event> events;
    input_event record;
    ssize_t n;
    while ((n = read(fds[0], &record, sizeof record)) == static_cast<ssize_t>(sizeof record))
        events.push_back({record.type, record.code, record.value});
    EXPECT_EQ(n, 0) << "a partial record was written";
    close(fds[0]);
    return events;
}

constexpr Event Syn{EV_SYN, SYN_REPORT, 0};

struct FormCase {
    const char* name;
    uint32_t flags;
    int32_t dx, dy;
    std::vector<Event> expected;
};

class UinputFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(UinputFormTest, WritesTheMatchingEventsThenOneSynReport) {
    const FormCase& c = GetParam();
    EXPECT_EQ(WrittenEvents(c.flags, c.dx, c.dy), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, UinputFormTest,
    ::testing::Values(
        FormCase{
            "MoveTo", 0x8001, 32767, 1234, {{EV_ABS, ABS_X, 32767}, {EV_ABS, ABS_Y, 1234}, Syn}},
        FormCase{
            "MoveToCorner", 0x8001, 65535, 0, {{EV_ABS, ABS_X, 65535}, {EV_ABS, ABS_Y, 0}, Syn}},
        FormCase{"LeftDown", 0x0002, 1, 1, {{EV_KEY, BTN_LEFT, 1}, Syn}},
        FormCase{"LeftUp", 0x0004, 1, 1, {{EV_KEY, BTN_LEFT, 0}, Syn}},
        FormCase{"RightDown", 0x0008, 1, 1, {{EV_KEY, BTN_RIGHT, 1}, Syn}},
        FormCase{"RightUp", 0x0010, 1, 1, {{EV_KEY, BTN_RIGHT, 0}, Syn}},
        // A point in the margin outside the screen lands on the axis' edge.
        FormCase{
            "MoveLeftOfScreen", 0x8001, -655, 300, {{EV_ABS, ABS_X, 0}, {EV_ABS, ABS_Y, 300}, Syn}},
        FormCase{"MoveBelowScreen",
                 0x8001,
                 100,
                 70000,
                 {{EV_ABS, ABS_X, 100}, {EV_ABS, ABS_Y, 65535}, Syn}},
        FormCase{"MoveFarOutside",
                 0x8001,
                 INT32_MIN,
                 INT32_MAX,
                 {{EV_ABS, ABS_X, 0}, {EV_ABS, ABS_Y, 65535}, Syn}},
        // Combined flags: the move comes first, then the button, in one report.
        FormCase{"MoveAndLeftDown",
                 0x8003,
                 10,
                 20,
                 {{EV_ABS, ABS_X, 10}, {EV_ABS, ABS_Y, 20}, {EV_KEY, BTN_LEFT, 1}, Syn}},
        // The pointer has no relative axes, and unknown flags mean nothing to it.
        FormCase{"RelativeMoveIsDropped", 0x0001, 5, 5, {}}, FormCase{"NoFlags", 0x0000, 1, 1, {}},
        FormCase{"UnknownFlag", 0x0020, 1, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UinputForms, AWriteToAClosedDeviceFails) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(WriteMouseForm(fds[1], 0x0002, 1, 1));
    close(fds[1]);
}

}  // namespace
}  // namespace padlink::test
