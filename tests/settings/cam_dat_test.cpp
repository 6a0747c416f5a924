// Reading cam.dat: three register writes of three hexadecimal numbers, or the defaults.
#include "settings/cam_dat.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/settings_file.h"
#include "settings_fixture.h"

namespace padlink::test {
namespace {

class CamDatTest : public SettingsTest {};

// Gives six hexadecimal digits for each write, in the order register, high, low. The space after
// the last one is part of the expected strings.
std::string Writes(const CamDat& dat) {
    std::string out;
    char buf[16];
    for (const CamWrite& w : dat.writes) {
        std::snprintf(buf, sizeof buf, "%02x%02x%02x ", w.reg, w.high, w.low);
        out += buf;
    }
    return out;
}

TEST_F(CamDatTest, WithoutTheFileTheDefaultWritesAreUsed) {
    CamDat dat = ReadCamDat();
    EXPECT_FALSE(dat.fromFile);
    EXPECT_EQ(Writes(dat), "350018 0900d0 0900d0 ");
    // Compares the full event list: a missing file is a normal case and must give no warning, only
    // the line naming the path.
    EXPECT_EQ(plat().Events(), std::vector<std::string>{"debug To read " + Beside("cam.dat")});
}

// Numbers may be split by spaces or either kind of line ending, and the case of the digits does
// not matter. 1ff is cut to its low byte ff instead of being refused.
TEST_F(CamDatTest, ReadsNineNumbersKeepingTheirLowBytes) {
    dir_.Write("cam.dat", "35 0 20\n9 1ff 0\r\n0A 00 e0\n");
    CamDat dat = ReadCamDat();
    EXPECT_TRUE(dat.fromFile);
    EXPECT_EQ(Writes(dat), "350020 09ff00 0a00e0 ");
    EXPECT_EQ(plat().Events(), std::vector<std::string>{"debug To read " + Beside("cam.dat")});
}

// A write is replaced only when all three of its numbers were read. With "36 0 19 7" the first
// write changes, and the lone 7 does not touch the second. Reading ends at the first bad word, so
// the 3 4 5 after "zz" are not used.
TEST_F(CamDatTest, WritesTheFileDoesNotGiveInFullKeepTheirDefaults) {
    struct Case {
        const char* text;
        const char* writes;
        const char* said;  // how much was read, and why it stopped
    };
    const Case cases[] = {
        {"", "350018 0900d0 0900d0 ", "only 0 of 9 values could be read (the file ends there)"},
        {"36 0 19 7", "360019 0900d0 0900d0 ",
         "only 4 of 9 values could be read (the file ends there)"},
        {"36 0 19 7 1 2 3 4", "360019 070102 0900d0 ",
         "only 8 of 9 values could be read (the file ends there)"},
        {"36 0 19 7 1 zz 3 4 5", "360019 0900d0 0900d0 ",
         "only 5 of 9 values could be read (\"zz\" is not a number)"},
    };
    for (const Case& c : cases) {
        plat().ClearEvents();
        dir_.Write("cam.dat", c.text);
        CamDat dat = ReadCamDat();
        // Holds even for an empty file: the flag tells that the file was there, not that its
        // values were used.
        EXPECT_TRUE(dat.fromFile) << c.text;
        EXPECT_EQ(Writes(dat), c.writes) << c.text;
        EXPECT_EQ(plat().Notices(),
                  std::vector<std::string>{"warning: " + SettingsPath("cam.dat") + ": " + c.said +
                                           "; the register writes not given in full keep their "
                                           "defaults"});
    }
}

}  // namespace
}  // namespace padlink::test
