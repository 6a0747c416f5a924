// Tone feedback: BeepOn chooses between a tone and a silent wait of the same length.
#include "feedback/tones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/hw_settings.h"
#include "support/recording_fixture.h"
#include "support/temp_dir.h"

namespace padlink::test {
namespace {

class TonesTest : public RecordingTest {};

TEST_F(TonesTest, ASilentWaitTakesAsLongAsTheTone) {
    for (bool sound : {true, false}) {
        plat().ClearEvents();
        hw.BeepOn = sound ? 1.0f : 0.0f;
        uint64_t before = plat().NowMs();
        ToneOrWait(300, 500);
        EXPECT_EQ(plat().NowMs() - before, 500u);
        // One event is logged either way and its last word tells the tone from the wait.
        EXPECT_EQ(plat().Events(),
                  std::vector<std::string>{sound ? "tone 300 500 on" : "tone 300 500 off"});
    }
}

TEST_F(TonesTest, BeepOnFromHwTxt) {
    struct Case {
        const char* beepOn;
        const char* tone;
    };
    // A value other than zero turns the sound on, even a fraction or a negative one. "-0" reads as
    // negative zero, which equals zero and keeps it off.
    const Case cases[] = {
        {"0", "tone 1000 100 off"}, {"0.0", "tone 1000 100 off"}, {"-0", "tone 1000 100 off"},
        {"1", "tone 1000 100 on"},  {"0.01", "tone 1000 100 on"}, {"-1", "tone 1000 100 on"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string text;
        // BeepOn is the value in row 17. The other rows hold 1, so reading a wrong row would turn
        // the sound on and fail the three zero cases.
        for (int row = 1; row <= 31; ++row) {
            text += std::string("x ") + (row == 17 ? c.beepOn : "1") + "\n";
        }
        dir.Write("HW.txt", text);
        plat().SetExecutableDir(dir.Path().string());
        ReadHwSettings();
        plat().ClearEvents();
        ToneOrWait(1000, 100);
        EXPECT_EQ(plat().Events(), std::vector<std::string>{c.tone}) << "BeepOn " << c.beepOn;
    }
}

TEST_F(TonesTest, WithoutHwTxtTonesSound) {
    TempDir empty;
    // The directory holds no HW.txt. ReadHwSettings must still leave a usable BeepOn, and that
    // default is 1, so a missing file does not silence the driver.
    plat().SetExecutableDir(empty.Path().string());
    ReadHwSettings();
    EXPECT_EQ(hw.BeepOn, 1.0f);
    plat().ClearEvents();
    ToneOrWait(300, 500);
    EXPECT_EQ(plat().Events(), std::vector<std::string>{"tone 300 500 on"});
}

}  // namespace
}  // namespace padlink::test
