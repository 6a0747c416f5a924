// Settings tests: a recording backend whose folder of the executable is a fresh temporary folder.
#pragma once

#include <string>

#include "support/recording_fixture.h"
#include "support/temp_dir.h"

namespace padlink::test {

class SettingsTest : public RecordingTest {
  protected:
    void SetUp() override {
        RecordingTest::SetUp();
        plat().SetExecutableDir(dir_.Path().string());
    }

    // The full path of a file in the folder of the executable as the recorded debug lines write it.
    std::string Beside(const std::string& name) { return RecordedPath(dir_.Path().string(), name); }

    TempDir dir_;
};

}  // namespace padlink::test
