// Reading config.txt: the calibration grid and request of a stand-alone start.
#include "settings/config_txt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "settings_fixture.h"

namespace padlink::test {
namespace {

class ConfigTxtTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        Reset();
    }

    // The block's grid before each case, and no events yet.
    void Reset() {
        // These starting values show in the results when a field was left alone: "5 4 9 0" means
        // that nothing was taken from the file.
        share().refNx = 5, share().refNy = 4, share().sideSpace = 9, share().CalibF = 0;
        plat().ClearEvents();
    }

    // Reads `text` as config.txt (none when null) from a working folder of its own.
    void Read(const char* text) {
        TempDir work;
        if (text != nullptr) work.Write("config.txt", text);
        // ReadConfigTxt gets no path, so the folder has to be the current one during the call.
        // Being declared after work, cd is destroyed before it.
        ScopedWorkingDir cd(work.Path());
        ReadConfigTxt();
    }

    std::string Fields() const {
        return std::to_string(share_->refNx) + " " + std::to_string(share_->refNy) + " " +
               std::to_string(share_->sideSpace) + " " + std::to_string(share_->CalibF);
    }
};

// The file gives refNy, sideSpace, a ratio and CalibF. refNx is refNy times the ratio, 12 * 1.5 =
// 18, and only after the debug line are 18 and 12 both cut to 8.
TEST_F(ConfigTxtTest, TheDebugLineShowsTheGridBeforeItIsLimited) {
    Read("12 40 1.5 0");
    EXPECT_EQ(plat().Events(),
              std::vector<std::string>{"debug refN=18,12, sideSpace=40, CalibF=0"});
    EXPECT_EQ(Fields(), "8 8 40 0");
}

TEST_F(ConfigTxtTest, ValuesOfTheFile) {
    struct Case {
        const char* text;
        const char* line;
        const char* fields;  // refNx refNy sideSpace CalibF afterwards
    };
    // The product is truncated toward zero: 2 * 0.75 = 1.5 gives 1, 3 * 1.99 = 5.97 gives 5 and 5
    // * -1.5 = -7.5 gives -7. The limit works only from above, so -7 stays. A product too large
    // for an int becomes the largest int before it is cut to 8.
    const Case cases[] = {
        {"3 20 2.0 1", "refN=6,3, sideSpace=20, CalibF=1", "6 3 20 1"},
        {"2 10 0.75 1", "refN=1,2, sideSpace=10, CalibF=1", "1 2 10 1"},
        {"5 10 -1.5 0", "refN=-7,5, sideSpace=10, CalibF=0", "-7 5 10 0"},
        {"3\n20\n1.99\n1\n", "refN=5,3, sideSpace=20, CalibF=1", "5 3 20 1"},
        {"100000 1 1e30 1", "refN=2147483647,100000, sideSpace=1, CalibF=1", "8 8 1 1"},
    };
    for (const Case& c : cases) {
        // Each case starts again from the same grid, since values kept from the case before would
        // hide a field that was not written.
        Reset();
        Read(c.text);
        EXPECT_EQ(plat().Events(), std::vector<std::string>{std::string("debug ") + c.line})
            << c.text;
        EXPECT_EQ(Fields(), c.fields) << c.text;
    }
}

TEST_F(ConfigTxtTest, GarbageKeepsTheValuesNotYetRead) {
    struct Case {
        const char* text;
        const char* fields;
        bool complete = false;  // all four values were read
    };
    // Reading stops at the first bad value, and those before it count. "6 zz" sets refNy alone,
    // and without a ratio refNx keeps its 5. A nan does count as read: it leaves refNx alone, and
    // CalibF after it is still taken.
    const Case cases[] = {
        {"", "5 4 9 0"},
        {"zz 20 1.5 1", "5 4 9 0"},
        {"6 zz 1.5 1", "5 6 9 0"},
        {"6 30 zz 1", "5 6 30 0"},
        {"6 30 nan 1", "5 6 30 1", true},
        {"3 30 2 zz", "6 3 30 0"},
        {"\xff\xfe\x01", "5 4 9 0"},
    };
    for (const Case& c : cases) {
        Reset();
        plat().ClearEvents();
        Read(c.text);
        EXPECT_EQ(Fields(), c.fields) << c.text;
        if (c.complete) {
            EXPECT_TRUE(plat().Notices().empty()) << c.text;
            continue;
        }
        // Asserts rather than expects, because the next check reads the first notice and must not
        // run on an empty list.
        ASSERT_EQ(plat().Notices().size(), 1u) << c.text;
        EXPECT_THAT(plat().Notices()[0],
                    ::testing::StartsWith("warning: config.txt in the working folder: only "))
            << c.text;
    }
}

// A missing file is no error and gives no warning. The grid already in the block is still reported
// as it stands and then limited, 12 to 8, and the calibration request stays set.
TEST_F(ConfigTxtTest, WithoutTheFileTheBlockIsOnlyLimited) {
    share().refNx = 12, share().refNy = 3, share().CalibF = 1;
    Read(nullptr);
    EXPECT_EQ(plat().Events(), std::vector<std::string>{"debug refN=12,3, sideSpace=9, CalibF=1"});
    EXPECT_EQ(Fields(), "8 3 9 1");
}

}  // namespace
}  // namespace padlink::test
