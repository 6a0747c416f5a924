// Reading E4Config.txt into the first thirteen bytes of an E4 block.
#include "settings/e4_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings_fixture.h"

namespace padlink::test {
namespace {

// Checks how the text of E4Config.txt becomes bytes 0 to 12 of a 64-byte block. SetUp fills the
// block with 0xAA, so a byte that the reader left alone can be told from one it wrote. Read runs
// ReadE4Config in a temporary working folder, and the tests compare its result, the block and the
// recorded events. The result is 0 without the file and 1 with it, even when no value could be
// read.
class E4ConfigTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        std::memset(block_, 0xAA, sizeof block_);
    }

    // Reads `text` as E4Config.txt from a working folder of its own.
    int Read(const std::string& text) {
        // work is declared before cd, so cd is destroyed first and the folder outlives the change
        // of directory into it.
        TempDir work;
        work.Write("E4Config.txt", text);
        ScopedWorkingDir cd(work.Path());
        return ReadE4Config(block_);
    }

    uint8_t block_[64];
};

TEST_F(E4ConfigTest, ReplacesTheFirstThirteenBytes) {
    EXPECT_EQ(Read("10 1 2 3 4 5 6 7 8 1ff\n-3 20 41\n"), 1);
    // The tenth value keeps only its low byte, so 1ff gives 0xff. The last three are stored less
    // one: -3 gives 0xFC, hexadecimal 20 gives 0x1F and 41 gives 0x40.
    const uint8_t expected[13] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 0xff, 0xFC, 0x1F, 0x40};
    EXPECT_EQ(std::memcmp(block_, expected, 13), 0);
    for (int i = 13; i < 64; ++i) EXPECT_EQ(block_[i], 0xAA) << "byte " << i;
    EXPECT_TRUE(plat().Events().empty());
}

TEST_F(E4ConfigTest, GainAndTrimBytes) {
    struct Case {
        const char* g;
        const char* r;
        uint8_t byte10, byte11;
    };
    // g is limited to -32 to 32, then lowered by one: 40 gives 31, and -40 gives -33, which is
    // 0xDF. r is hexadecimal and wraps in eight bits, so 0 and 100 both give 0xFF.
    const Case cases[] = {
        {"40", "0", 31, 0xFF},   {"-40", "1", 0xDF, 0},     {"0", "80", 0xFF, 0x7F},
        {"32", "100", 31, 0xFF}, {"-32", "ff", 0xDF, 0xFE}, {"1", "2", 0, 1},
    };
    for (const Case& c : cases) {
        std::string text = "0 0 0 0 0 0 0 0 0 0 " + std::string(c.g) + " " + c.r + " 1";
        EXPECT_EQ(Read(text), 1);
        EXPECT_EQ(block_[10], c.byte10) << "g " << c.g;
        EXPECT_EQ(block_[11], c.byte11) << "r " << c.r;
        EXPECT_EQ(block_[12], 0);
    }
}

TEST_F(E4ConfigTest, WithoutTheFileTheBlockIsUnchanged) {
    TempDir work;
    ScopedWorkingDir cd(work.Path());
    EXPECT_EQ(ReadE4Config(block_), 0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(block_[i], 0xAA);
    EXPECT_EQ(plat().Events(), std::vector<std::string>{"debug No E4 file"});
}

TEST_F(E4ConfigTest, GarbageStopsTheReadingAndTheRestKeepsTheDevicesBytes) {
    struct Case {
        const char* text;
        int replaced;
    };
    const Case cases[] = {
        {"", 0},
        {"1 2 3 zz 5 6 7 8 9 a 0 1 1", 3},
        {"1 2 3 4 5 6 7 8 9 a g 1 1", 10},
        {"1 2 3 4 5 6 7 8 9 a 3 -- 1", 11},
        {"1 2 3 4 5 6 7 8 9 a 3 4", 12},
        {"\x01\x02\xff\xfe garbage", 0},
    };
    for (const Case& c : cases) {
        std::memset(block_, 0xAA, sizeof block_);
        plat().ClearEvents();
        EXPECT_EQ(Read(c.text), 1) << c.text;
        ASSERT_EQ(plat().Notices().size(), 1u) << c.text;
        EXPECT_THAT(plat().Notices()[0],
                    ::testing::StartsWith("warning: E4Config.txt in the working folder: only " +
                                          std::to_string(c.replaced) + " of 13 values"));
        for (int i = 0; i < 64; ++i) {
            if (i < c.replaced) {
                // This proves a write only because none of the texts has a value that would be
                // stored as 0xAA.
                EXPECT_NE(block_[i], 0xAA) << c.text << " byte " << i;
            } else {
                EXPECT_EQ(block_[i], 0xAA) << c.text << " byte " << i;
            }
        }
    }
}

}  // namespace
}  // namespace padlink::test
