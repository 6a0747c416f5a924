// The application object's single instance, against the recording backend.
#include "app/padlink_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_fixture.h"

namespace padlink::test {
namespace {

class PadlinkAppTest : public RecordingTest {};

// A second driver of the user says in one line that the first runs, with its pid where the
// platform knows it, and ends before it has done anything else.
TEST_F(PadlinkAppTest, ASecondInstanceSaysThatTheFirstRunsAndEnds) {
    const struct {
        long holder;
        const char* line;
    } cases[] = {
        {4321, "info: this user's driver already runs (pid 4321); this one ends"},
        {0, "info: this user's driver already runs; this one ends"},
    };
    CPadlinkApp first;
    ASSERT_TRUE(first.TakeInstance("padlink"));
    EXPECT_TRUE(plat().Notices().empty());
    for (const auto& c : cases) {
        plat().ClearEvents();
        plat().SetInstanceHolder(c.holder);
        CPadlinkApp second;
        EXPECT_FALSE(second.TakeInstance("padlink"));
        EXPECT_EQ(plat().Notices(), std::vector<std::string>{c.line});
        EXPECT_TRUE(plat().Events().empty());
        EXPECT_FALSE(second.InitInstance("padlink"));
        EXPECT_EQ(plat().Notices().size(), 2u);
    }
}

}  // namespace
}  // namespace padlink::test
