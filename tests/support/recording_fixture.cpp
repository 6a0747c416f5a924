// The recording fixture shared by the unit tests.
#include "support/recording_fixture.h"

#include <cstring>

#include "app/driver_state.h"

namespace padlink::test {

// Gives each test its own backend and zeroed block by pointing the driver's globals at objects the
// fixture owns. Tests then read back what the backend recorded.
void RecordingTest::SetUp() {
    plat_ = std::make_unique<RecordingPlatform>();
    SetPlatform(plat_.get());
    share_ = std::make_unique<ShareBlock>();
    std::memset(share_.get(), 0, sizeof(ShareBlock));
    lpShare = share_.get();
    ResetDriverState();
}

void RecordingTest::TearDown() {
    // The globals are cleared while both objects still exist, since the fixture frees them later.
    lpShare = nullptr;
    SetPlatform(nullptr);
}

std::vector<std::string> RecordingTest::Only(const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& event : plat_->Events()) {
        // Comparing with the trailing space keeps Only("mouse") from taking an event such as
        // "mousewheel 1".
        if (event.compare(0, kind.size() + 1, kind + " ") == 0 || event == kind)
            out.push_back(event);
    }
    return out;
}

std::string RecordingTest::RecordedPath(const std::string& dir, const std::string& name) {
    std::string path = dir + plat_->PathSeparator() + name;
    std::string recorded;
    for (char c : path) {
        recorded += c;
        if (c == '\\') recorded += c;
    }
    return recorded;
}

}  // namespace padlink::test
