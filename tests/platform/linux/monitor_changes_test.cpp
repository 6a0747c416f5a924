// The sensor's monitor followed while the driver runs: its output resized, switched off and on
// again, as RandR reports it on the tracker's connection.
#include <gtest/gtest.h>
#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/monitor_tracker.h"
#include "support/xrandr_layout.h"
#include "support/xvfb_server.h"

namespace padlink::test {
namespace {

class MonitorChangesTest : public ::testing::Test {
  protected:
    // A server of its own: the test changes its output's mode.
    void SetUp() override {
        if (!server_.Start(1600, 900)) GTEST_SKIP() << "Xvfb cannot be started";
        tracker_.SetWanted("screen");  // Xvfb's one output
        std::vector<MonitorNote> notes;
        ASSERT_TRUE(tracker_.Open(&notes));
        // The calibration's maths takes the monitor as it is at the start.
        MonitorLayout layout = tracker_.Refresh(true, true, &notes);
        ASSERT_EQ(layout.placement.monitor.width, 1600);
        ASSERT_EQ(layout.placement.monitor.height, 900);
    }
    void TearDown() override { tracker_.Close(); }

    // What the event loop does: waits until RandR events come, then takes them; the events of
    // one change may come in more than one piece.
    std::vector<std::string> NotesOfTheNextChange() {
        std::vector<std::string> texts;
        for (int wait = 0; wait < 50 && texts.empty(); ++wait) {
            pollfd pfd{tracker_.EventFd(), POLLIN, 0};
            if (poll(&pfd, 1, 100) != 1) continue;
            std::vector<MonitorNote> notes;
            tracker_.Refresh(false, false, &notes);
            for (const MonitorNote& note : notes) texts.push_back(note.text);
        }
        return texts;
    }

    XvfbServer server_;
    MonitorTracker tracker_;
};

TEST_F(MonitorChangesTest, AResizeMovesThePointersMonitorAndCallsForACalibration) {
    ASSERT_TRUE(SetOutputMode(1024, 768));
    std::vector<std::string> notes = NotesOfTheNextChange();
    MonitorPlacement placement = tracker_.Placement();
    EXPECT_EQ(placement.monitor.width, 1024);
    EXPECT_EQ(placement.monitor.height, 768);
    ASSERT_EQ(notes.size(), 2u) << ::testing::PrintToString(notes);
    EXPECT_EQ(notes[1],
              "the pen's monitor is now 1024 x 768, the calibration was made for 1600 x 900: "
              "recalibrate (padlinkctl calibrate)");
}

TEST_F(MonitorChangesTest, AnUnpluggedMonitorIsMissedAndWelcomedBack) {
    ASSERT_TRUE(SetOutputMode(0, 0));
    std::vector<std::string> gone = NotesOfTheNextChange();
    ASSERT_FALSE(gone.empty());
    EXPECT_EQ(gone[0],
              "the monitor screen is gone; the pen points on the whole X screen meanwhile");

    ASSERT_TRUE(SetOutputMode(1600, 900));
    std::vector<std::string> back = NotesOfTheNextChange();
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[0], "the monitor screen is back");
    MonitorPlacement placement = tracker_.Placement();
    EXPECT_EQ(placement.monitor.width, 1600);
    EXPECT_EQ(placement.monitor.height, 900);
}

}  // namespace
}  // namespace padlink::test
